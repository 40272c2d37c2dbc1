/*
 * Asks the kernel which file this process runs; a failed lookup gives an empty path.
 */
#include "platform/program_file.h"

#include <system_error>

namespace platform {

std::filesystem::path own_program_file()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

} // namespace platform
