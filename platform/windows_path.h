#pragma once
// Windows paths on the host. A Windows path (C:\ORNEX\Report.dat, either
// separator) names a host path inside one drive's root; names match without
// regard to ASCII letter case; `.`/`..` components, NUL bytes and names the
// programs cannot see make a bad file name (52), so no text can reach outside
// its drive.

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

struct HostPath {
    std::filesystem::path path; // host path; components that do not exist are kept as written
    char drive = 'c';           // lower-case drive letter
    bool exists = false;        // every component was found (as a folder or a regular file)
    bool is_folder = false;     // exists, and the last component is a folder (or it is the root)
    bool parent_exists = false; // the folder that holds the last component exists
    bool is_link = false;       // the last component is a symbolic link (then exists is false)
};

// Resolves a Windows path. Each component is looked up exactly first, then by a
// case-insensitive scan of its folder. Symbolic links, FIFOs, sockets and
// devices count as missing: a link is an entry of a listing, but nothing is
// ever read or written through it, and no path goes on below it. Fails with 52 for a bad name, 76 when the drive has
// no entry.
[[nodiscard]] korvane::Result<HostPath> resolve(std::string_view windows_path);

// A folder opened for reading its entries, and the host device of its drive's root.
struct ExactFolder {
    int fd = -1; // the caller closes it
    dev_t root_device = 0;
};

// `windows_folder` opened in one lookup below its drive's root, when every
// component is there exactly as written, none is a link and the folder lies
// in no held folder (anchor_folder): what resolve and an open of its host path
// give, without the walk component by component. Nothing in every other case
// (another letter case, a missing or unreadable folder, a file): the caller
// resolves the path then, and reports what that finds.
[[nodiscard]] std::optional<ExactFolder> open_exact_folder(std::string_view windows_folder);

// From now on, paths that begin with `windows_folder` as written are resolved
// below the open folder `folder_fd` (until drop_anchor), not by its name: the
// folder a program holds stays the one it reads and writes, whatever its name
// comes to mean. Fails when the descriptor cannot be reached through /proc.
[[nodiscard]] korvane::Result<void> anchor_folder(std::string_view windows_folder, int folder_fd);
void drop_anchor(int folder_fd);

// The Windows path of a host path inside a drive ("C:\ORNEX\ORNEX.exe"), or
// nothing when it lies in no drive.
std::optional<std::string> to_windows_path(std::filesystem::path const& host);

// The error for a path that resolved but does not exist: 53 when its folder
// exists, else 76.
korvane::Error missing_error(HostPath const&, std::string windows_path);

// The platform's current folder, against which a path without a drive or
// without a leading backslash is taken ("C:\ORNEX", "C:\" for a root). It
// starts as the process's current directory when that lies in a drive, else C:\.
std::string current_folder();
// Fails with 76 when the folder does not exist.
[[nodiscard]] korvane::Result<void> set_current_folder(std::string_view windows_folder);
// Forgets the current folder so that it starts afresh (a new machine).
void reset_current_folder();

// False for the names the system's own files cannot hold: names holding \, /,
// *, a control character or 0x7F, the empty name, . and .. Every other host
// name is visible as it is (: ? " < > | included).
bool is_windows_visible_name(std::string_view name);

} // namespace platform
