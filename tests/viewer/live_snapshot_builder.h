#pragma once
// A SnapshotFile of a test machine as it stands, in the recorder's format:
// the stamp, the folder list, the folder sections with three lines per file,
// and the copies of the four configuration files. The live report's tests
// take one, change the disks, and compare.

#include "platform/clock.h"
#include "platform/directory_search.h"
#include "platform/text_file.h"
#include "survey/classification.h"
#include "survey/folder_walker.h"
#include "tests/support/machine_fixture.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace live_tests {

inline std::vector<std::string> snapshot_lines(std::string_view drives,
    std::string const& install_folder = "C:\\ORNEX\\", std::string const& windows_folder = "C:\\WINDOWS\\")
{
    std::vector<std::string> lines { "01-01-2024 @ 08:00:00" };
    auto folders = survey::list_monitored_folders(drives, install_folder);
    lines.insert(lines.end(), folders.begin(), folders.end());
    lines.emplace_back("***");
    for (auto const& folder : folders) {
        lines.push_back(folder + "*");
        auto entries = platform::list_entries(folder, "*.*", platform::kAllFiles);
        if (!entries)
            continue;
        for (auto const& entry : entries.value()) {
            auto path = folder + entry.name;
            if (survey::is_swap_or_registry_file(path, windows_folder))
                continue;
            lines.push_back(path);
            lines.push_back(std::to_string(entry.size));
            lines.push_back(entry.mtime < 0 ? "-1" : platform::file_date_text(entry.mtime));
        }
    }
    lines.emplace_back("*****");
    std::pair<std::string, std::string> const copies[] = {
        { "C:\\autoexec.bat", "*END AUTOEXEC.BAT*" },
        { "C:\\config.sys", "*END CONFIG.SYS*" },
        { windows_folder + "WIN.INI", "*END WIN.INI*" },
        { windows_folder + "SYSTEM.INI", "*END SYSTEM.INI*" },
    };
    for (auto const& [path, end] : copies) {
        if (auto bytes = platform::read_whole_file(path)) {
            for (auto& line : platform::split_lines(*bytes))
                lines.push_back(line);
        }
        lines.push_back(end);
    }
    return lines;
}

// Writes the snapshot of the machine's drives into C:\ORNEX\Snapshot.dat.
inline void take_snapshot(testing_support::MachineFixture const& machine, std::string_view drives = "C")
{
    machine.write("ORNEX/Snapshot.dat", testing_support::crlf(snapshot_lines(drives)));
}

// Sets a file's modification time to a fixed moment, so that a test can tell
// a change of date from a change of size.
inline void set_mtime(testing_support::MachineFixture const& machine, std::string_view relative, int seconds_after_2020)
{
    using namespace std::chrono;
    auto moment = sys_days { year { 2020 } / 1 / 1 } + seconds { seconds_after_2020 };
    std::filesystem::last_write_time(machine.host(relative), file_clock::from_sys(moment));
}

} // namespace live_tests
