// The live report's comparison over any SnapshotFile bytes, against a small
// scratch machine: the drive letters, folder sections, sizes, dates and
// configuration copies all come from the input.
#include "platform/machine.h"
#include "viewer/reports/live_comparison.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A machine of its own under the temporary folder, removed at exit.
struct ScratchMachine {
    std::filesystem::path prefix;
    ScratchMachine()
        : prefix(std::filesystem::temp_directory_path() / ("korvane-fuzz-live-" + std::to_string(getpid())))
    {
        auto c = prefix / "drive_c";
        std::filesystem::create_directories(c / "WINDOWS" / "Temporary Internet Files");
        std::filesystem::create_directories(c / "DATA" / "SUB");
        std::filesystem::create_directories(c / "ORNEX");
        std::ofstream(c / "DATA" / "a.txt") << "a";
        std::ofstream(c / "WINDOWS" / "WIN.INI") << "[windows]\r\nload=\r\n";
        platform::set_machine(platform::Machine::load(prefix));
    }
    ~ScratchMachine()
    {
        std::error_code ignored;
        std::filesystem::remove_all(prefix, ignored);
    }
};

std::filesystem::path snapshot_file()
{
    static ScratchMachine const machine;
    return machine.prefix / "drive_c" / "ORNEX" / "Snapshot.dat";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    {
        std::ofstream out(snapshot_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    viewer::LiveSources sources;
    sources.snapshot_path = "C:\\ORNEX\\snapshot.dat";
    sources.install_folder = "C:\\ORNEX\\";
    sources.windows_folder = "C:\\WINDOWS\\";
    auto& s = sources.settings;
    s.report_dirs_added = s.report_dirs_removed = s.report_files_added = s.report_files_removed = true;
    s.report_size_changes = s.report_date_changes = s.report_internet_activity = true;
    s.ignore_temp_files = size % 2 == 0;
    viewer::LiveProgress progress; // every report is dropped
    (void)viewer::compare_since_start(sources, progress);
    return 0;
}
