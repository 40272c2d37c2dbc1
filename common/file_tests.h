#pragma once
// File and drive tests that turn every platform failure into an answer; none
// shows a message or leaves an error behind. A symbolic link is not found.

#include <string>
#include <string_view>

namespace common {

// Tests for a file (hidden and system files included) named by `path`
// without one trailing NUL.
bool file_exists(std::string_view path);

// Tests for a folder named by `path` without its trailing NULs, backslashes
// and blanks; a plain file of that name counts too.
bool folder_exists(std::string_view path);

// Writes and deletes "zxcvb.jnk" at the root of the drive named by the first
// character.
bool drive_is_writable(std::string_view drive);

// The drive-type code for the text, passed unchanged (2 = removable).
int drive_type_of(std::string_view drive);

} // namespace common
