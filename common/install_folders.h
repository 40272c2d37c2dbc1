#pragma once
// Where the system lives. Both texts end in a backslash.

#include <string>

namespace common {

// The recorder's and the uninstaller's rule: c:\ORNEX, else d:\ORNEX, else
// e:\ORNEX without a test; returns it with a trailing backslash.
std::string find_install_folder();

// The viewer's rule: the folder of its own program file when that lies in a
// drive of the machine, else find_install_folder().
std::string viewer_install_folder();

// The Windows directory with a trailing backslash ("C:\WINDOWS\").
std::string windows_folder();

} // namespace common
