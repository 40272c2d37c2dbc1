/*
 * Pairs stored file names with the names a folder has now, by index, each current name going to at
 * most one stored name. pair_section_files() picks out the paths directly in a folder through
 * name_in_folder(), lets pair_names() match them, and maps the result back to the positions of the
 * caller's entries. Exact matches are settled before any that ignore case.
 */
#include "survey/name_pairing.h"

#include "platform/text.h"

#include <unordered_map>

namespace survey {

NamePairs pair_names(std::vector<std::string_view> const& stored, std::vector<std::string_view> const& current)
{
    NamePairs pairs;
    pair_names(stored, current, pairs);
    return pairs;
}

void pair_names(
    std::vector<std::string_view> const& stored, std::vector<std::string_view> const& current, NamePairs& pairs)
{
    // assign() wipes what an earlier call left, so a caller can reuse one NamePairs and its
    // buffers.
    pairs.current_of_stored.assign(stored.size(), std::nullopt);
    pairs.current_taken.assign(current.size(), false);
    // The common group of one name on each side: exact or not, the one
    // current name is free for the one stored name.
    if (stored.size() == 1 && current.size() == 1) {
        if (platform::equals_ignoring_case(stored[0], current[0])) {
            pairs.current_of_stored[0] = 0;
            pairs.current_taken[0] = true;
        }
        return;
    }
    if (stored.empty() || current.empty())
        return;

    // The keys are views into the caller's strings. If a name occurs twice, emplace() keeps the
    // first index.
    std::unordered_map<std::string_view, std::size_t> exact;
    exact.reserve(current.size());
    for (std::size_t i = 0; i < current.size(); ++i)
        exact.emplace(current[i], i);
    bool any_left = false;
    // This pass must finish before folding starts. With stored "readme", "README" and current
    // "README", "ReadMe", the exact pair is made first and "readme" then gets "ReadMe"; in a
    // single pass "readme" could take "README".
    for (std::size_t s = 0; s < stored.size(); ++s) {
        auto it = exact.find(stored[s]);
        if (it != exact.end() && !pairs.current_taken[it->second]) {
            pairs.current_of_stored[s] = it->second;
            pairs.current_taken[it->second] = true;
        } else {
            any_left = true;
        }
    }
    if (!any_left)
        return;

    // The names not taken, by their case-folded form, each list in listing order.
    std::unordered_map<std::string, std::vector<std::size_t>> folded;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!pairs.current_taken[i])
            folded[platform::to_lower_ascii(current[i])].push_back(i);
    }
    std::unordered_map<std::string, std::size_t> next_of;
    for (std::size_t s = 0; s < stored.size(); ++s) {
        // A stored name with an exact counterpart is not folded, even if an earlier duplicate took
        // that counterpart.
        if (pairs.current_of_stored[s] || exact.count(stored[s]))
            continue;
        auto key = platform::to_lower_ascii(stored[s]);
        auto it = folded.find(key);
        if (it == folded.end())
            continue;
        // Counts how many names of this folded form are used up. With two left and three stored
        // names wanting them, the third stays unpaired.
        auto& next = next_of[key];
        if (next >= it->second.size())
            continue;
        auto index = it->second[next++];
        pairs.current_of_stored[s] = index;
        pairs.current_taken[index] = true;
    }
}

namespace {

unsigned char folded(char c)
{
    // Unsigned, so that bytes above 127 sort after ASCII even where char is signed.
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

} // namespace

int compare_ignoring_case(std::string_view a, std::string_view b)
{
    // Called for every name of a listing: equal bytes are passed over
    // before any folding (the fold is platform::fold_ascii's).
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        auto x = folded(a[i]);
        auto y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One name is a prefix of the other, and the shorter sorts first.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

std::optional<std::string_view> name_in_folder(std::string_view folder, std::string_view path)
{
    // With folder "C:\A\", the path "C:\A\X.TXT" gives "X.TXT", and "C:\A\B\X.TXT" gives nothing.
    // The prefix is compared with case.
    bool in_folder = !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
        && path.find('\\', folder.size()) == std::string_view::npos;
    if (!in_folder)
        return std::nullopt;
    return path.substr(folder.size());
}

SectionPairs pair_section_files(std::string_view folder, std::vector<std::string_view> const& entry_paths,
    std::vector<std::string_view> const& current_names)
{
    SectionPairs section;
    section.in_folder.assign(entry_paths.size(), false);
    section.current_of_entry.assign(entry_paths.size(), std::nullopt);
    std::vector<std::string_view> stored;
    std::vector<std::size_t> entry_of_stored;
    for (std::size_t i = 0; i < entry_paths.size(); ++i) {
        auto name = name_in_folder(folder, entry_paths[i]);
        if (!name)
            continue;
        // Set even if no current name is found, which tells an unpaired file from an entry outside
        // the folder.
        section.in_folder[i] = true;
        entry_of_stored.push_back(i);
        stored.push_back(*name);
    }
    auto pairs = pair_names(stored, current_names);
    // If entries 0 and 2 lie in the folder, stored name 1 is entry 2.
    for (std::size_t s = 0; s < stored.size(); ++s)
        section.current_of_entry[entry_of_stored[s]] = pairs.current_of_stored[s];
    section.current_taken = std::move(pairs.current_taken);
    return section;
}

} // namespace survey
