// The recorder's automatic purge over any ReportFile. The first byte chooses
// the purge age and the hour of the clock; the rest is the file. Whatever the
// bytes, the file afterwards is the one before or its tail from a run header
// on, and "Report.new" is gone.
#include "platform/machine.h"
#include "platform/text_file.h"
#include "recorder/purge_old_runs.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

struct ScratchMachine {
    std::filesystem::path prefix;
    // The process id in the folder name keeps fuzz processes running side by side out of each
    // other's files.
    ScratchMachine()
        : prefix(std::filesystem::temp_directory_path() / ("korvane-fuzz-purge-runs-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(prefix / "drive_c" / "ORNEX");
        platform::set_machine(platform::Machine::load(prefix));
    }
    ~ScratchMachine()
    {
        std::error_code ignored;
        std::filesystem::remove_all(prefix, ignored);
    }
};

// The static builds the machine on the first input and keeps it for later ones, so set_machine
// runs once and the tree goes at normal exit.
std::filesystem::path install_folder()
{
    static ScratchMachine const machine;
    return machine.prefix / "drive_c" / "ORNEX";
}

// The date stays at 27 March 2001 and just the hour varies, so an input gives the same purge on
// any day it is replayed.
class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(int hour) { m_time.year = 2001, m_time.month = 3, m_time.day = 27, m_time.hour = hour; }
    platform::DateTime now() const override { return m_time; }

private:
    platform::DateTime m_time;
};

std::string read_all(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string const bytes(reinterpret_cast<char const*>(data) + 1, size - 1);
    auto folder = install_folder();
    {
        // The inner block closes the stream, so the bytes are in the file before the purge reads
        // it.
        std::ofstream out(folder / "Report.dat", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The top two bits give hour 0, 6, 12 or 18 and the low six give -8 to 55 days, so zero and
    // negative ages are tried too. Byte 0x9E means hour 12 and 22 days.
    FixedClock const clock((data[0] >> 6) * 6);
    recorder::RecorderState state(clock);
    state.install_folder = "C:\\ORNEX\\";
    state.settings.auto_purge_days = static_cast<std::int16_t>((data[0] & 0x3F) - 8);
    recorder::purge_old_runs(state);

    if (std::filesystem::exists(folder / "Report.new"))
        std::abort();
    std::string const after = read_all(folder / "Report.dat");
    if (after == bytes)
        return 0;
    auto lines = platform::split_lines(bytes);
    auto kept = platform::split_lines(after);
    // The size test must come before the loop below, whose index into lines would wrap if more
    // lines were kept than there were.
    if (kept.empty() || kept.size() > lines.size() || kept.front().empty() || kept.front()[0] != '*')
        std::abort();
    // Lines are compared from the end backwards, since a purge may drop lines at the front and
    // nowhere else.
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[kept.size() - 1 - i] != lines[lines.size() - 1 - i])
            std::abort();
    return 0;
}
