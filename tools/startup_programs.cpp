/*
 * Turns the entries of two folders into a list of programs, each with its path and a name in
 * capitals. Each entry goes through startup_target, and the target it yields through program_name.
 * An entry without a target, or a folder that cannot be listed, is left out without an error, so
 * an empty list can mean either.
 */
#include "tools/startup_programs.h"

#include "common/install_folders.h"
#include "platform/directory_search.h"
#include "platform/start_menu.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tools {

namespace {

// The program a StartUp entry starts: the entry itself for a program, the
// target named on the first line of a shortcut.
std::optional<std::string> startup_target(std::string const& folder, std::string const& name)
{
    if (platform::ends_with_ignoring_case(name, ".exe"))
        return folder + name;
    if (platform::ends_with_ignoring_case(name, ".lnk")) {
        auto reader = platform::TextReader::open(folder + name);
        if (!reader)
            return std::nullopt;
        // A shortcut is read as plain text, its first line taken unchanged as the path.
        return reader->read_line();
    }
    return std::nullopt;
}

} // namespace

std::vector<StartupProgram> startup_programs()
{
    std::vector<StartupProgram> programs;
    auto windows = common::windows_folder();
    for (auto const& folder : { platform::user_startup_folder(windows), platform::all_users_startup_folder() }) {
        auto entries = platform::list_entries(folder, "*.*", platform::kAllFiles);
        if (!entries)
            continue;
        for (auto const& entry : *entries)
            if (auto target = startup_target(folder, entry.name))
                programs.push_back({ *target, program_name(*target) });
    }
    return programs;
}

std::string program_name(std::string const& windows_path)
{
    auto slash = windows_path.find_last_of("\\/");
    // For "C:\WINDOWS\ornrec.exe" the last separator is at index 10, leaving "ornrec.exe"; without
    // its last four characters and in capitals that is "ORNREC".
    std::string name = slash == std::string::npos ? windows_path : windows_path.substr(slash + 1);
    if (platform::ends_with_ignoring_case(name, ".exe"))
        name.resize(name.size() - 4);
    return platform::to_upper_ascii(name);
}

} // namespace tools
