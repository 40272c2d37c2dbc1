#pragma once
// Opening a file with its program, served by the desktop's file-type
// associations. Return codes keep their Windows meaning: above 32 is success;
// 2 file not found, 3 path not found, 31 no association, 0 out of resources,
// 11 bad format, 5 access denied.

#include <string>
#include <string_view>

namespace platform {

struct FoundExecutable {
    int code = 0;
    std::string executable; // the program's command, when found
};

FoundExecutable find_executable(std::string_view windows_file);
// Opens the file with its default program, the file passed as one argument.
int shell_execute_open(std::string_view windows_file);

} // namespace platform
