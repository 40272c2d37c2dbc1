#pragma once
// Directory search: the entries of one folder matching a wildcard, with their
// attributes, size and modification time from one listing and one status query
// per entry. Listings come in ascending order without regard to letter case.

#include "base/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute bits, as a directory search asks for them.
enum Attribute : unsigned {
    kNormal = 0,
    kReadOnly = 1,
    kHidden = 2,
    kSystem = 4,
    kVolume = 8,
    kDirectory = 16,
    kArchive = 32,
};
inline constexpr unsigned kAllFiles = kReadOnly | kHidden | kSystem | kArchive;

// A regular file, a folder or a symbolic link. A link is an entry like a file,
// with its own size and date; it is never followed.
struct DirectoryEntry {
    std::string name; // as the host spells it
    bool is_folder = false;
    bool is_link = false;         // a symbolic link (never a folder, whatever it points at)
    unsigned attributes = 0;      // kReadOnly, kHidden, kDirectory, kArchive
    std::int64_t size = -1;       // bytes; -1 when it could not be read
    std::int64_t mtime = -1;      // seconds since 1970 (UTC); -1 when it could not be read
    bool on_other_volume = false; // a folder on another host device than its drive's root
};

// Windows wildcard match ignoring case: * and ?; "*.*" matches every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The entries of `folder` (a Windows path) whose names match `pattern`.
// Files and links are returned when their hidden and system bits are all
// asked for in `wanted` (normal, read-only and archive files always); folders
// only when kDirectory is asked. FIFOs, sockets and devices are left out, and
// so are the names the programs cannot see (is_windows_visible_name); with
// `left_out`, those names are added to it as the host spells them, in listing
// order, whatever the pattern. Fails with 76 when the folder does not exist, 71 when the drive
// is not ready, 52 for a bad name.
[[nodiscard]] korvane::Result<std::vector<DirectoryEntry>> list_entries(
    std::string_view folder, std::string_view pattern, unsigned wanted, std::vector<std::string>* left_out = nullptr);

// A search as Dir does it: the last component of `path` is the pattern (a path
// ending in a backslash searches "*.*"). A bare drive ("C:") with kDirectory
// finds the drive's root itself as one folder entry with an empty name.
// An empty result is not an error.
[[nodiscard]] korvane::Result<std::vector<DirectoryEntry>> search(std::string_view path, unsigned wanted);

// The immediate subfolders of `folder`, as full Windows paths without a
// trailing backslash (folder + name), in listing order. Hidden folders are
// listed; a folder on another host device than its drive's root is not.
[[nodiscard]] korvane::Result<std::vector<std::string>> list_subfolders(std::string_view folder);

} // namespace platform
