#pragma once
// The host path of a Windows path as the recorder wrote it in its records.

#include "platform/machine.h"

#include <string>
#include <string_view>

namespace platform {

// The drive's root and the path's components as they stand, with no lookup:
// the walk writes the names of its listing, and a removed file has a host
// path too. "" when the path names no drive of `machine` or climbs with "..".
std::string written_host_path(Machine const& machine, std::string_view windows_path);

} // namespace platform
