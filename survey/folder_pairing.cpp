/*
 * Builds a tree from each folder list, pairs the roots, then works down breadth first, matching
 * children only between two folders already paired. The constructor fills index tables for the
 * pairs, the taken folders and the names met again in another case; the later queries only climb
 * stored parents through them. FolderPairing keeps references to both lists, so these must outlive
 * it and stay unchanged. StoredFolderPlaces copies the answers it needs, keyed by path, and does
 * not use the pairing after its construction.
 */
#include "survey/folder_pairing.h"

#include "platform/text.h"
#include "survey/name_pairing.h"

#include <deque>
#include <string_view>

namespace survey {

namespace {

// The parent of a folder path ending in a backslash ("C:\A\B\" -> "C:\A\"),
// or nothing for a root ("C:\").
std::optional<std::string_view> parent_of(std::string_view folder)
{
    if (folder.size() < 2)
        return std::nullopt;
    // The search starts before the closing backslash: in "C:\A\" it starts at index 3 and finds
    // index 2, giving "C:\". Shorter input returned above, since the subtraction would wrap.
    auto slash = folder.find_last_of('\\', folder.size() - 2);
    if (slash == std::string_view::npos)
        return std::nullopt;
    return folder.substr(0, slash + 1);
}

// The last component of a folder path with its backslash ("C:\A\B\" -> "B\").
std::string_view name_of(std::string_view folder)
{
    auto parent = parent_of(folder);
    return parent ? folder.substr(parent->size()) : folder;
}

// Every folder's parent in the same list (the first entry of its path),
// and the children of each; folders without a parent there are roots.
struct Tree {
    std::vector<std::optional<std::size_t>> parent;
    std::vector<std::vector<std::size_t>> children;
    std::vector<std::size_t> roots;
};

Tree tree_of(FolderList const& list)
{
    Tree tree;
    tree.parent.assign(list.size(), std::nullopt);
    tree.children.resize(list.size());
    // The keys are views into the strings of `list`, which must not change while the index is in
    // use.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string_view folder(list[i]);
        auto parent = parent_of(folder);
        auto it = parent ? index.find(*parent) : index.end();
        if (it != index.end()) {
            tree.parent[i] = it->second;
            tree.children[it->second].push_back(i);
        } else {
            tree.roots.push_back(i);
        }
        // Added only after the lookup, so a parent's index is always lower than its child's and
        // climbing parents must end. For a repeated path emplace keeps the first entry.
        index.emplace(folder, i);
    }
    return tree;
}

} // namespace

FolderPairing::FolderPairing(FolderList const& stored, FolderList const& current)
    : m_stored(stored)
    , m_current(current)
{
    m_current_of_stored.assign(stored.size(), std::nullopt);
    m_current_taken.assign(current.size(), false);
    m_name_given.assign(stored.size(), false);
    auto stored_tree = tree_of(stored);
    auto current_tree = tree_of(current);
    // The roots stay behind in both trees, because the first pairing below still needs them.
    m_stored_parent = std::move(stored_tree.parent);
    m_stored_children = std::move(stored_tree.children);
    m_current_children = std::move(current_tree.children);

    // The roots pair by their whole path ("C:\" with "c:\"), then each
    // pair's children by their names, down the tree.
    auto pair_level = [&](std::vector<std::size_t> const& stored_ones, std::vector<std::size_t> const& current_ones,
                          std::deque<std::pair<std::size_t, std::size_t>>& paired) {
        std::vector<std::string_view> stored_names, current_names;
        stored_names.reserve(stored_ones.size());
        current_names.reserve(current_ones.size());
        for (auto s : stored_ones)
            stored_names.push_back(name_of(stored[s]));
        for (auto c : current_ones)
            current_names.push_back(name_of(current[c]));
        auto pairs = pair_names(stored_names, current_names);
        std::unordered_set<std::string> folded_now;
        for (std::size_t i = 0; i < stored_ones.size(); ++i) {
            // Pair results are positions among these siblings; `stored_ones` and `current_ones`
            // turn them back into list indexes.
            if (auto c = pairs.current_of_stored[i]) {
                m_current_of_stored[stored_ones[i]] = current_ones[*c];
                m_current_taken[current_ones[*c]] = true;
                paired.emplace_back(stored_ones[i], current_ones[*c]);
                continue;
            }
            // The folded names are built once, at the first stored sibling left unpaired, so a
            // fully matched level costs nothing here.
            if (folded_now.empty()) {
                for (auto name : current_names)
                    folded_now.insert(platform::to_lower_ascii(name));
            }
            // With "Docs\" and "DOCS\" stored and only "docs\" current, "Docs\" takes it and
            // "DOCS\" is marked here.
            if (folded_now.count(platform::to_lower_ascii(stored_names[i])))
                m_name_given[stored_ones[i]] = true;
        }
    };
    std::deque<std::pair<std::size_t, std::size_t>> paired;
    pair_level(stored_tree.roots, current_tree.roots, paired);
    while (!paired.empty()) {
        auto [s, c] = paired.front();
        paired.pop_front();
        // Children of an unpaired stored folder are never queued, so they keep no pair and no mark
        // of their own.
        if (!m_stored_children[s].empty())
            pair_level(m_stored_children[s], m_current_children[c], paired);
    }
}

bool FolderPairing::certainly_gone(std::size_t stored) const
{
    if (m_current_of_stored[stored])
        return false;
    std::size_t at = stored;
    // Climbs to the topmost unpaired ancestor, the only one on the way that pairing looked at and
    // could have marked.
    while (m_stored_parent[at] && !m_current_of_stored[*m_stored_parent[at]])
        at = *m_stored_parent[at];
    return m_name_given[at];
}

std::string FolderPairing::spelt_now(std::size_t stored) const
{
    std::size_t at = stored;
    while (!m_current_of_stored[at] && m_stored_parent[at])
        at = *m_stored_parent[at];
    auto const& ancestor = m_current_of_stored[at];
    if (!ancestor)
        return m_stored[stored];
    // The ancestor's stored path is an exact prefix, so its length is the cut: if "C:\Docs\" is
    // now "C:\DOCS\", "C:\Docs\Old\" becomes "C:\DOCS\Old\".
    return m_current[*ancestor] + m_stored[stored].substr(m_stored[at].size());
}

StoredFolderPlaces::StoredFolderPlaces(FolderList const& stored, FolderPairing const& pairing)
{
    for (std::size_t x = 0; x < stored.size(); ++x) {
        if (pairing.certainly_gone(x)) {
            m_gone.insert(stored[x]);
            continue;
        }
        auto now = pairing.spelt_now(x);
        // Only changed spellings are stored; a path in neither table comes back from now() as it
        // was given.
        if (now != stored[x])
            m_respelt.emplace(stored[x], std::move(now));
    }
}

std::optional<std::string> StoredFolderPlaces::now(std::string const& stored) const
{
    if (m_gone.count(stored))
        return std::nullopt;
    if (auto it = m_respelt.find(stored); it != m_respelt.end())
        return it->second;
    return stored;
}

} // namespace survey
