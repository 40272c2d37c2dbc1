/*
 * Turns error numbers and host errno values into korvane::Error objects. error_from_errno picks a
 * number and passes it to make_error, which looks up the text with error_description and attaches
 * the path as given. A number or errno value without a case of its own gets a general answer, so
 * neither lookup fails.
 */
#include "platform/errors.h"

#include <cerrno>

namespace platform {

// The views refer to string literals, so they stay valid after the call.
std::string_view error_description(int number)
{
    switch (number) {
    case kUserInterrupt:
        return "User interrupt occurred";
    case kBadFileNameOrNumber:
        return "Bad file name or number";
    case kFileNotFound:
        return "File not found";
    case kFileAlreadyOpen:
        return "File already open";
    case kDeviceIoError:
        return "Device I/O error";
    case kFileAlreadyExists:
        return "File already exists";
    case kDiskFull:
        return "Disk full";
    case kInputPastEndOfFile:
        return "Input past end of file";
    case kPermissionDenied:
        return "Permission denied";
    case kDiskNotReady:
        return "Disk not ready";
    case kPathFileAccessError:
        return "Path/File access error";
    case kPathNotFound:
        return "Path not found";
    case kPrinterError:
        return "Printer error";
    default:
        return "Unexpected error";
    }
}

korvane::Error make_error(int number, std::string path)
{
    korvane::Error error;
    error.number = number;
    error.description = std::string(error_description(number));
    error.path = std::move(path);
    return error;
}

// For example, ENOSPC gives number 61 with "Disk full". The value is passed in, so a caller that
// cleans up first must save errno before doing so.
korvane::Error error_from_errno(int errno_value, std::string path)
{
    int number = kPathFileAccessError;
    switch (errno_value) {
    // ENOENT gives 53 even when a parent folder is what is missing; a caller that wants 76 for
    // that has to test for it first.
    case ENOENT:
        number = kFileNotFound;
        break;
    case ENOTDIR:
        number = kPathNotFound;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        number = kPermissionDenied;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        number = kDiskFull;
        break;
    case EEXIST:
        number = kFileAlreadyExists;
        break;
    case EIO:
        number = kDeviceIoError;
        break;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
        number = kBadFileNameOrNumber;
        break;
    // A missing device or medium, a stale mount and an unreachable host all count as a drive that
    // is not ready, 71.
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case EHOSTDOWN:
    case ENOTCONN:
        number = kDiskNotReady;
        break;
    default:
        number = kPathFileAccessError;
        break;
    }
    return make_error(number, std::move(path));
}

} // namespace platform
