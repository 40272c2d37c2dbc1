#pragma once
// The file classification tests of the recorder and the viewer's live report.
// Every comparison ignores letter case.

#include <string_view>

namespace survey {

// The path contains "temporary internet file".
bool is_internet_file(std::string_view path);
// With ignore_temp_files: "\temp\" or "\history\history.ie" from the third
// character on, or a path ending in ".tmp". Always false without it.
bool is_ignored_temp(std::string_view path, bool ignore_temp_files);
// Ends in ".swp", or is windows_folder + "SYSTEM.DAT" or + "USER.DAT"
// (windows_folder ends in a backslash).
bool is_swap_or_registry_file(std::string_view path, std::string_view windows_folder);
// A file name ending in ".swp" (a swap file, whatever its folder).
bool is_swap_name(std::string_view name);

// The reports leave out two files of their own kind. The browser's index of
// its cache: a path (or record line) that ends in "index.dat".
bool is_internet_index(std::string_view path);
// The system's own Start menu shortcut: a path (or record line) that ends in
// "Korvane.lnk", or the bare name itself.
bool ends_in_own_shortcut(std::string_view path);
bool is_own_shortcut_name(std::string_view name);

} // namespace survey
