// The configuration-file comparison over any bytes: the input is split into
// a stored copy (old half) and a current file (new half). The first byte
// chooses the file and whether the stored copy ends with its marker.
#include "platform/machine.h"
#include "platform/text_file.h"
#include "survey/config_compare.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Target {
    char const* path;
    char const* host_name;
    char const* marker;
};

constexpr Target kTargets[] = {
    { "C:\\autoexec.bat", "autoexec.bat", "*END AUTOEXEC.BAT*" },
    { "C:\\config.sys", "config.sys", "*END CONFIG.SYS*" },
    { "C:\\WINDOWS\\WIN.INI", "WINDOWS/WIN.INI", "*END WIN.INI*" },
};

// A machine of its own under the temporary folder, so that no run touches
// the user's machine; removed at exit.
struct ScratchMachine {
    std::filesystem::path prefix;
    ScratchMachine()
        : prefix(std::filesystem::temp_directory_path() / ("korvane-fuzz-config-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(prefix / "drive_c" / "WINDOWS");
        platform::set_machine(platform::Machine::load(prefix));
    }
    ~ScratchMachine()
    {
        std::error_code ignored;
        std::filesystem::remove_all(prefix, ignored);
    }
};

std::filesystem::path drive_c()
{
    static ScratchMachine const machine;
    return machine.prefix / "drive_c";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<char const*>(data) + 1, size - 1);
    Target const& target = kTargets[data[0] % 3];
    bool with_marker = (data[0] & 0x10) == 0;
    bool current_exists = (data[0] & 0x20) == 0;
    std::string old_half = bytes.substr(0, bytes.size() / 2);
    std::string new_half = bytes.substr(bytes.size() / 2);

    (void)survey::compare_config_lines(
        target.path, platform::split_lines(old_half), platform::split_lines(new_half), nullptr);

    auto host_file = drive_c() / target.host_name;
    std::error_code ignored;
    std::filesystem::remove(host_file, ignored);
    if (current_exists) {
        std::ofstream out(host_file, std::ios::binary);
        out.write(new_half.data(), static_cast<std::streamsize>(new_half.size()));
    }
    std::string stored = old_half;
    if (with_marker)
        stored += std::string("\r\n") + target.marker + "\r\nafter\r\n";
    int lines_written = 0;
    survey::ConfigBlockWriter report { [&](std::string_view) { ++lines_written; }, [] {} };
    auto snapshot = platform::TextReader::from_bytes(stored);
    (void)survey::compare_config_file(target.path, target.marker, snapshot, report);

    auto again = platform::TextReader::from_bytes(stored);
    (void)survey::compare_config_file_quietly(
        target.path, target.marker, again, { [](std::string const&) {}, [](std::string const&) {}, [] {} });
    return 0;
}
