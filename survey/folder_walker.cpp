#include "survey/folder_walker.h"

#include "platform/machine.h"
#include "platform/text.h"
#include "survey/listing_prefetcher.h"
#include "survey/own_folders.h"

#include <span>

namespace survey {

namespace {

// A subfolder path as the list holds it: a last character below 32 becomes
// the backslash, and the path always ends in exactly one backslash.
std::string as_folder_entry(std::string path)
{
    if (!path.empty() && static_cast<unsigned char>(path.back()) < 32)
        path.back() = '\\';
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

// One listing of `folder`: its subfolders as full paths as the list holds
// them and, when the caller wants them, its files and the names left out, so
// that one listing serves both the walk and the caller. Runs on the
// prefetcher's workers, which also make the paths whole, so that the walk's
// thread only moves them into the list.
FolderListing read_folder(std::string const& folder, bool files_wanted, bool left_out_wanted, OwnFolders const& own)
{
    FolderContents contents;
    auto own_one = [&own](std::string const& subfolder) {
        auto slash = subfolder.find_last_of('\\');
        return own.holds(subfolder,
            slash == std::string::npos ? std::string_view(subfolder) : std::string_view(subfolder).substr(slash + 1));
    };
    if (!files_wanted && !left_out_wanted) {
        auto subfolders = platform::list_subfolders(folder);
        if (!subfolders)
            return subfolders.error();
        for (auto& subfolder : *subfolders) {
            if (!own_one(subfolder))
                contents.subfolders.push_back(as_folder_entry(std::move(subfolder)));
        }
        return contents;
    }
    auto entries = platform::list_entries(
        folder, "*.*", platform::kDirectory | platform::kAllFiles, left_out_wanted ? &contents.left_out : nullptr);
    if (!entries)
        return entries.error();
    std::string base = folder;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    base += '\\';
    // The files stay where the listing put them, in its order.
    for (auto& entry : *entries) {
        if (!entry.is_folder || entry.on_other_volume)
            continue;
        std::string subfolder;
        subfolder.reserve(base.size() + entry.name.size() + 1);
        subfolder.append(base).append(entry.name);
        if (!own_one(subfolder))
            contents.subfolders.push_back(as_folder_entry(std::move(subfolder)));
    }
    std::erase_if(*entries, [](platform::DirectoryEntry const& entry) { return entry.is_folder; });
    contents.files = std::move(entries.value());
    return contents;
}

// The walk of every root of one call, with the listings taken ahead of it.
class Walk {
public:
    Walk(FolderList& list, std::string_view install_folder, WalkObservers const& observers)
        : m_list(list)
        , m_install_folder(install_folder)
        , m_observers(observers)
        , m_own(OwnFolders::of_machine(install_folder))
        , m_prefetcher(make_prefetcher(
              static_cast<bool>(observers.files_seen), static_cast<bool>(observers.names_left_out), m_own))
    {
    }

    // Appends `root` and every folder below it. The list is both the result
    // and the queue: entry `next` is the folder to expand next, and
    // everything after it is still waiting (and wanted from the prefetcher in
    // the same order). A root that cannot be listed adds nothing.
    WalkEnd from_root(std::string const& root)
    {
        std::size_t next = m_list.size();
        m_list.push_back(root);
        m_prefetcher.want(root);
        auto end = list_next(root) ? expand(next) : WalkEnd::FolderUnreadable;
        if (end == WalkEnd::FolderUnreadable)
            m_list.resize(next);
        m_prefetcher.forget_wanted();
        return end;
    }

private:
    static ListingPrefetcher make_prefetcher(bool files_wanted, bool left_out_wanted, OwnFolders const& own)
    {
        // The machine is loaded before any worker looks a path up (OwnFolders
        // loaded it).
        return ListingPrefetcher(
            [files_wanted, left_out_wanted, &own](
                std::string const& folder) { return read_folder(folder, files_wanted, left_out_wanted, own); },
            current_listing_ahead());
    }

    // The listing of `folder`, the oldest one wanted, handed to the observers
    // here on the walk's own thread; its subfolders are appended to the list.
    korvane::Result<void> list_next(std::string const& folder)
    {
        auto listing = m_prefetcher.take();
        if (!listing)
            return listing.error();
        if (m_observers.names_left_out && !listing->left_out.empty())
            m_observers.names_left_out(folder, listing->left_out);
        if (m_observers.files_seen)
            m_observers.files_seen(folder, listing->files);
        append(listing->subfolders);
        m_prefetcher.give_back(std::move(listing.value()));
        return {};
    }

    // Subfolders in the list's form, after everything listed so far, and
    // wanted from the prefetcher in that order.
    void append(std::vector<std::string>& subfolders)
    {
        std::size_t first = m_list.size();
        for (auto& entry : subfolders) {
            // The install folder is never appended, so nothing below it is listed either.
            if (platform::equals_ignoring_case(entry, m_install_folder))
                continue;
            m_list.push_back(std::move(entry));
        }
        m_prefetcher.want(std::span<std::string const>(m_list).subspan(first));
    }

    WalkEnd expand(std::size_t next)
    {
        while (true) {
            ++next;
            if (next >= m_list.size() || m_list[next].empty())
                return WalkEnd::Done;
            if (m_observers.pump)
                m_observers.pump();
            if (m_observers.stop && m_observers.stop())
                return WalkEnd::Stopped;
            if (auto listed = list_next(m_list[next]); !listed && m_observers.not_listed)
                m_observers.not_listed(m_list[next], listed.error());
        }
    }

    FolderList& m_list;
    std::string_view m_install_folder;
    WalkObservers const& m_observers;
    OwnFolders m_own; // before the prefetcher, whose workers read it
    ListingPrefetcher m_prefetcher;
};

} // namespace

WalkEnd folder_walker(
    std::string const& root, FolderList& list, std::string_view install_folder, WalkObservers const& observers)
{
    Walk walk(list, install_folder, observers);
    return walk.from_root(root);
}

FolderList list_monitored_folders(
    std::string_view monitored_drives, std::string_view install_folder, WalkObservers const& observers)
{
    if (observers.pump)
        observers.pump();
    FolderList list;
    if (observers.stop && observers.stop())
        return list;
    list.reserve(100);
    Walk walk(list, install_folder, observers);
    for (char letter : monitored_drives) {
        std::string root { letter, ':', '\\' };
        if (walk.from_root(root) == WalkEnd::Stopped)
            break;
    }
    return list;
}

} // namespace survey
