#pragma once
// The programs that the StartUp folders start at log-on: a program file
// there, or the program named on the first line of a shortcut.

#include <optional>
#include <string>
#include <vector>

namespace tools {

struct StartupProgram {
    std::string windows_path; // "C:\WINDOWS\Start Menu\Programs\StartUp\ORNREC.exe"
    std::string name;         // "ORNREC"
};

// The user's StartUp folder, then the All Users one, each in listing order.
std::vector<StartupProgram> startup_programs();

// A program's name from its Windows path: the file name in capitals without ".exe".
std::string program_name(std::string const& windows_path);

} // namespace tools
