#pragma once
// The running program's own file, for the viewer's install folder.

#include <filesystem>

namespace platform {

std::filesystem::path own_program_file(); // /proc/self/exe

} // namespace platform
