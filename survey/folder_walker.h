#pragma once
// The breadth-first list of every folder of a set of drives. Entries are full
// Windows paths ending in a backslash ("C:\", "C:\WINDOWS\"), subfolders in
// ascending order without regard to letter case. The install folder (and all
// below it) is never listed. Links are never followed: a link to a folder is
// an entry like a file. Every path is as the host spells it, so folders whose
// names differ only in letter case are two entries.

#include "base/result.h"
#include "platform/directory_search.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace survey {

using FolderList = std::vector<std::string>;

enum class WalkEnd { Done, FolderUnreadable, Stopped };

// Lets window events run (the caller's event pump). The walk calls it once
// before the first drive and once before each folder after a root.
using EventPump = std::function<void()>;

// Asked after every event pump; true ends the walk at once (WalkEnd::Stopped),
// keeping what was appended. The recorder stops when its guard abandoned the run.
using StopRequest = std::function<bool()>;

// Given, for every folder the walk lists, the folder's entry in the list and
// the files of the same listing ("*.*", normal, read-only, archive, hidden and
// system files), so that the recorder lists each folder only once per run.
using FilesSeen = std::function<void(std::string const& folder, std::vector<platform::DirectoryEntry> const& files)>;

// Given, for every folder the walk lists, the names in it that no listing
// shows (names the system's files cannot hold), as the host spells them.
// Asked only for folders that hold such names.
using NamesLeftOut = std::function<void(std::string const& folder, std::vector<std::string> const& names)>;

// Given every folder after a root that cannot be listed now, with why: the
// walk passes over it (its subfolders are not walked this time) and goes on.
using FolderNotListed = std::function<void(std::string const& folder, korvane::Error const& error)>;

// What the caller of a walk takes part in; every member may be empty.
struct WalkObservers {
    EventPump pump {};
    StopRequest stop {};
    FilesSeen files_seen {};
    NamesLeftOut names_left_out {};
    FolderNotListed not_listed {};
};

// Appends root (ending in a backslash) and every folder below it to `list`.
// A root that cannot be opened adds nothing (WalkEnd::FolderUnreadable); a
// folder below it that cannot be listed is passed over (`not_listed`). The
// machine's own folders (its prefix, the host folders of its drives, the
// install folder), met below a root, are left out with all below them, so
// that a drive mapped to a folder that holds them never walks them. The list
// takes any number of folders.
// Pumps events before each folder after the root.
WalkEnd folder_walker(
    std::string const& root, FolderList& list, std::string_view install_folder, WalkObservers const& observers = {});

// Walks every drive letter of `monitored_drives` in order; a drive that
// cannot be opened adds nothing, silently. Pumps events once first.
FolderList list_monitored_folders(
    std::string_view monitored_drives, std::string_view install_folder, WalkObservers const& observers = {});

} // namespace survey
