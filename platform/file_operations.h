#pragma once
// File tests and file operations on Windows paths.

#include "base/result.h"

#include <cstdint>
#include <string_view>

namespace platform {

[[nodiscard]] korvane::Result<std::int64_t> file_size(std::string_view path);
// Last modification, seconds since 1970 (UTC).
[[nodiscard]] korvane::Result<std::int64_t> file_mtime(std::string_view path);
bool is_folder(std::string_view path);
bool is_file(std::string_view path);

// Copies through a temporary name beside the destination, renamed into place
// at the end: a failed copy leaves no partial file and the old destination intact.
[[nodiscard]] korvane::Result<void> copy_file(std::string_view from, std::string_view to);
// Replaces `to` in one step when it exists; the moved file is flushed first.
[[nodiscard]] korvane::Result<void> rename_file(std::string_view from, std::string_view to);
[[nodiscard]] korvane::Result<void> delete_file(std::string_view path);
// Asks the system to read the file from the disk now, beside other work, for
// a reader that comes to it later. Nothing happens when it cannot be opened.
void read_ahead(std::string_view path);
// Cuts a file to its first `size` bytes, flushed to disk before it returns.
[[nodiscard]] korvane::Result<void> truncate_file(std::string_view path, std::int64_t size);
// Who may use a new folder: what the creation mask (umask) gives, as with
// any program's folders, or its owner only (the system's own folders).
enum class FolderAccess { AsMasked, OwnerOnly };
[[nodiscard]] korvane::Result<void> make_folder(std::string_view path, FolderAccess = FolderAccess::AsMasked);
[[nodiscard]] korvane::Result<void> remove_folder(std::string_view path);

} // namespace platform
