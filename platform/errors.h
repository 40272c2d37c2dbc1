#pragma once
// Windows-like error numbers and the descriptions the programs show for them.

#include "base/result.h"

#include <string>
#include <string_view>

namespace platform {

enum ErrorNumber : int {
    kUserInterrupt = 18,
    kBadFileNameOrNumber = 52,
    kFileNotFound = 53,
    kFileAlreadyOpen = 55,
    kDeviceIoError = 57,
    kFileAlreadyExists = 58,
    kDiskFull = 61,
    kInputPastEndOfFile = 62,
    kPermissionDenied = 70,
    kDiskNotReady = 71,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
    kPrinterError = 482,
};

// "File not found", "Disk full", ... for the numbers above; "Unexpected error" otherwise.
std::string_view error_description(int number);

korvane::Error make_error(int number, std::string path);

// Maps a host errno to the nearest Windows-like error.
korvane::Error error_from_errno(int errno_value, std::string path);

} // namespace platform
