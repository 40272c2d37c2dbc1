#pragma once
// Stand-ins for the two kernel calls the programs make.

#include "platform/machine.h"

#include <string>
#include <string_view>

namespace platform {

// The Windows directory of the machine, without a trailing backslash ("C:\WINDOWS").
std::string get_windows_directory();
// The drive type for a root such as "d:\" (or "d:", "d"): machine.ini's
// type, else detected from the host mount holding the drive's root; NoRoot
// when the letter is no drive.
DriveType get_drive_type(std::string_view root);

// The type of the host mount that holds `host_root` (the nearest existing
// folder of it): the block device's removable flag, iso9660/udf = CD-ROM,
// nfs/cifs/smb = remote, tmpfs/ramfs = RAM disk, else fixed.
DriveType detect_drive_type(std::filesystem::path const& host_root);

} // namespace platform
