#pragma once
// Host-side work of the setup: making a machine's folders, putting host files
// into it, and the desktop entries that tie the machine to the user's session.

#include "base/result.h"

#include <filesystem>
#include <string_view>

namespace platform {

// Makes the prefix and drive C's folder (PREFIX/drive_c) when missing.
[[nodiscard]] korvane::Result<void> prepare_machine(std::filesystem::path const& prefix);

// Whether a host file (outside any drive) exists: the setup looks for the
// programs it installs beside its own file.
bool host_file_exists(std::filesystem::path const& host_path);

// Copies a host file into the machine at a Windows path, replacing an
// existing file in one step; the copy is executable when the source is.
[[nodiscard]] korvane::Result<void> install_host_file(
    std::filesystem::path const& host_source, std::string_view windows_destination);

// Makes a folder or file of the machine readable and writable by its owner only.
[[nodiscard]] korvane::Result<void> restrict_to_owner(std::string_view windows_path);

// The desktop entries for a machine: an autostart entry that runs
// `TOOL logon` at log-in, and a menu entry "Korvane" that runs the shortcut's
// target through `TOOL run`, shown with `icon` (a name of the icon theme or
// an icon file; none when empty). Both name their machine's prefix, and both
// try TOOL first, so that a desktop hides them once the tool is removed.
std::filesystem::path host_autostart_entry_path(std::filesystem::path const& prefix);
std::filesystem::path host_menu_entry_path(std::filesystem::path const& prefix);
[[nodiscard]] korvane::Result<void> write_host_autostart_entry(
    std::filesystem::path const& prefix, std::filesystem::path const& tool);
[[nodiscard]] korvane::Result<void> write_host_menu_entry(std::filesystem::path const& prefix,
    std::filesystem::path const& tool, std::string_view shortcut_target, std::string const& icon = {});
// Removes the menu entry of the machine, if any.
void remove_host_menu_entry(std::filesystem::path const& prefix);
// Removes the autostart entry of the machine, if any.
void remove_host_autostart_entry(std::filesystem::path const& prefix);

} // namespace platform
