#include "survey/folder_walker.h"

#include "platform/text.h"
#include "ui/application.h"

namespace recorder {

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

bool append(FolderList& list, std::string path)
{
    if (list.size() >= kFolderLimit)
        return false;
    list.push_back(std::move(path));
    return true;
}

// The immediate subfolders of `folder` as full paths without a trailing
// backslash. With `files_seen`, one listing of folders and files together
// serves both the walk and the caller.
struct Observers {
    StopRequest const& stop;
    FilesSeen const& files_seen;
    NamesLeftOut const& names_left_out;
};

korvane::Result<std::vector<std::string>> list_folder(std::string const& folder, Observers const& observers)
{
    auto const& files_seen = observers.files_seen;
    if (!files_seen && !observers.names_left_out)
        return platform::list_subfolders(folder);
    std::vector<std::string> left_out;
    auto entries = platform::list_entries(folder, "*.*", platform::kDirectory | platform::kAllFiles,
                                          observers.names_left_out ? &left_out : nullptr);
    if (!entries)
        return entries.error();
    if (!left_out.empty())
        observers.names_left_out(folder, left_out);
    std::string base = folder;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    base += '\\';
    std::vector<std::string> subfolders;
    std::vector<platform::DirectoryEntry> files;
    files.reserve(entries->size());
    for (auto& entry : *entries) {
        if (!entry.is_folder)
            files.push_back(std::move(entry));
        else if (!entry.on_other_volume)
            subfolders.push_back(base + entry.name);
    }
    if (files_seen)
        files_seen(folder, files);
    return subfolders;
}

// The list is both the result and the queue: entry `next` is the folder to
// expand next, and everything after it is still waiting. The root's listing
// is passed in, so that every folder is listed exactly once.
WalkEnd walk(std::string const& root, std::vector<std::string> subfolders, FolderList& list,
             std::string_view install_folder, Observers const& observers)
{
    auto const& stop = observers.stop;
    if (!append(list, root))
        return WalkEnd::LimitReached;
    std::size_t next = list.size() - 1;
    while (true) {
        for (auto& subfolder : subfolders) {
            auto entry = as_folder_entry(std::move(subfolder));
            // The install folder is never appended, so nothing below it is listed either.
            if (platform::equals_ignoring_case(entry, install_folder))
                continue;
            if (!append(list, std::move(entry)))
                return WalkEnd::LimitReached;
        }
        ++next;
        if (next >= list.size() || list[next].empty())
            return WalkEnd::Done;
        ui::do_events();
        if (stop && stop())
            return WalkEnd::Stopped;
        auto listing = list_folder(list[next], observers);
        if (!listing)
            return WalkEnd::FolderUnreadable;
        subfolders = std::move(listing.value());
    }
}

} // namespace

WalkEnd folder_walker(std::string const& root, FolderList& list, std::string_view install_folder, StopRequest const& stop,
                      FilesSeen const& files_seen, NamesLeftOut const& names_left_out)
{
    Observers observers { stop, files_seen, names_left_out };
    auto listing = list_folder(root, observers);
    if (!listing)
        return WalkEnd::FolderUnreadable;
    return walk(root, std::move(listing.value()), list, install_folder, observers);
}

FolderList list_monitored_folders(std::string_view monitored_drives, std::string_view install_folder, StopRequest const& stop,
                                  FilesSeen const& files_seen, NamesLeftOut const& names_left_out)
{
    Observers observers { stop, files_seen, names_left_out };
    ui::do_events();
    FolderList list;
    if (stop && stop())
        return list;
    list.reserve(100);
    for (char letter : monitored_drives) {
        // Once the list is full, the walk of every remaining drive would end at
        // its first append: nothing more can be added.
        if (list.size() >= kFolderLimit)
            break;
        std::string root { letter, ':', '\\' };
        auto listing = list_folder(root, observers);
        if (!listing)
            continue;
        if (walk(root, std::move(listing.value()), list, install_folder, observers) == WalkEnd::Stopped)
            break;
    }
    return list;
}

} // namespace recorder
