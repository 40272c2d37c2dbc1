#pragma once
// File tests and file operations on Windows paths.

#include "base/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

[[nodiscard]] korvane::Result<std::int64_t> file_size(std::string_view path);
// Last modification, seconds since 1970 (UTC).
[[nodiscard]] korvane::Result<std::int64_t> file_mtime(std::string_view path);
bool is_folder(std::string_view path);
bool is_file(std::string_view path);

// Copies through a work file beside the destination (".NAME.korvane-copy"),
// renamed into place at the end: a failed copy leaves no partial file and the
// old destination intact. A work file that a killed copy left is replaced; one
// that another copy is writing now fails the copy with 55.
[[nodiscard]] korvane::Result<void> copy_file(std::string_view from, std::string_view to);
// Replaces `to` in one step when it exists; the moved file is flushed first.
// Writes `bytes` as the whole of the file at `path` in one step: they go to a
// work file beside it, flushed to disk, which then takes the file's place. A
// reader finds the old file or the new one, never an empty or partial one.
[[nodiscard]] korvane::Result<void> replace_file_with(std::string_view path, std::string_view bytes);
[[nodiscard]] korvane::Result<void> rename_file(std::string_view from, std::string_view to);
[[nodiscard]] korvane::Result<void> delete_file(std::string_view path);
// Asks the system to read the file from the disk now, beside other work, for
// a reader that comes to it later. Nothing happens when it cannot be opened.
void read_ahead(std::string_view path);
// Cuts a file to its first `size` bytes, flushed to disk before it returns.
[[nodiscard]] korvane::Result<void> truncate_file(std::string_view path, std::int64_t size);
// The work files of copies: hidden names ending in this, which no listing
// shows and which only the copies make.
inline constexpr char kCopyWorkSuffix[] = ".korvane-copy";
bool is_copy_work_name(std::string_view name);
// Removes the work files in `folder` that killed copies left (not those that a
// running copy writes); returns how many went.
int remove_abandoned_copies(std::string_view folder);

// Who may use a new folder: what the creation mask (umask) gives, as with
// any program's folders, or its owner only (the system's own folders).
enum class FolderAccess { AsMasked, OwnerOnly };
[[nodiscard]] korvane::Result<void> make_folder(std::string_view path, FolderAccess = FolderAccess::AsMasked);
[[nodiscard]] korvane::Result<void> remove_folder(std::string_view path);

} // namespace platform
