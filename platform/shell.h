#pragma once
// Opening a file with its program, served by the desktop's file-type
// associations. Return codes keep their Windows numbers (ShellCode).

#include <string>
#include <string_view>

namespace platform {

// What the shell answered, with the Windows numbers.
class ShellCode {
public:
    static constexpr int kOutOfResources = 0;
    static constexpr int kFileNotFound = 2;
    static constexpr int kPathNotFound = 3;
    static constexpr int kAccessDenied = 5;
    static constexpr int kBadFormat = 11;
    static constexpr int kNoAssociation = 31;
    static constexpr int kDone = 42; // any number above 32 is success

    constexpr explicit ShellCode(int value = kOutOfResources)
        : m_value(value)
    {
    }
    constexpr int value() const { return m_value; }
    constexpr bool succeeded() const { return m_value > 32; }
    friend constexpr bool operator==(ShellCode, ShellCode) = default;

private:
    int m_value;
};

struct FoundExecutable {
    ShellCode code;
    std::string executable; // the program's command, when found
};

FoundExecutable find_executable(std::string_view windows_file);
// Opens the file with its default program, the file passed as one argument.
ShellCode shell_execute_open(std::string_view windows_file);

} // namespace platform
