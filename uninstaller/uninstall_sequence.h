#pragma once
// The uninstaller runs once from start to end: confirmation, password,
// waiting for the recorder, then removing the recorder from the StartUp
// folder, the shortcut from the Programs menu and the install folder with its
// files. Failures after the password are reported and the work goes on.

#include "platform/clock.h"
#include "ui/file_controls.h"

#include <string>
#include <vector>

namespace uninstaller {

// Returns the program's exit status. The clock tells a stale busy marker.
int run_uninstaller(platform::Clock const&);

// The Start menu folders the uninstaller removes from.
struct StartMenuFolders {
    std::string programs; // ends in a backslash; "" when not found
    std::string startup;
};

// Every folder of drive C, breadth first, as full paths ending in a backslash.
std::vector<std::string> all_folders_of_drive_c(ui::DirList& dir1);

// The per-user folders (when windows_folder holds "Start Menu\Programs"),
// replaced by an All Users profile found among `all_folders`.
StartMenuFolders find_start_menu_folders(
    std::string const& windows_folder, std::vector<std::string> const& all_folders);

} // namespace uninstaller
