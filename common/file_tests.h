#pragma once
// File and drive tests that turn every platform failure into an answer; none
// shows a message or leaves an error behind. A symbolic link is not found.

#include <string>
#include <string_view>

namespace common {

// Drops one trailing NUL from `path` (the caller's text), then tests for a
// file (hidden and system files included).
bool file_exists(std::string& path);
inline bool file_exists(std::string_view path) { std::string p(path); return file_exists(p); }

// Drops trailing NULs, backslashes and blanks from `path` (the caller's text),
// then tests for a folder; a plain file of that name counts too.
bool folder_exists(std::string& path);
inline bool folder_exists(std::string_view path) { std::string p(path); return folder_exists(p); }

// Writes and deletes "zxcvb.jnk" at the root of the drive named by the first
// character.
bool drive_is_writable(std::string_view drive);

// The drive-type code for the text, passed unchanged (2 = removable).
int drive_type_of(std::string_view drive);

} // namespace common
