// A SnapshotFile made of any bytes: first the shared reader walks every
// section of it, then a whole change detection runs against it on a machine
// of its own, which must end with a complete snapshot and no work file left.
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/text_file.h"
#include "recorder/detect_changes.h"
#include "survey/snapshot_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A memory file system where there is one: every run ends with files flushed to disk.
std::filesystem::path scratch_folder()
{
    // The error_code form makes a failed query count as no folder instead of throwing, and the
    // access call rules out a folder this process can't write to.
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct ScratchMachine {
    std::filesystem::path prefix;
    ScratchMachine()
        : prefix(scratch_folder() / ("korvane-fuzz-snapshot-" + std::to_string(getpid())))
    {
        // The tree has an ordinary file, a Temporary Internet Files entry and two startup files,
        // so a detection on drive C finds something even when the snapshot bytes are useless.
        auto c = prefix / "drive_c";
        std::filesystem::create_directories(c / "WINDOWS" / "TEMP");
        std::filesystem::create_directories(c / "ORNEX");
        std::filesystem::create_directories(c / "DATA" / "Temporary Internet Files");
        // These streams are temporaries, closed at the end of their own statement, so the files
        // are complete before the machine is loaded.
        std::ofstream(c / "DATA" / "a.txt") << "a";
        std::ofstream(c / "DATA" / "Temporary Internet Files" / "x.gif") << "x";
        std::ofstream(c / "WINDOWS" / "WIN.INI") << "[windows]\r\nload=\r\n";
        std::ofstream(c / "autoexec.bat") << "GOTO %CONFIG%\r\n";
        platform::set_machine(platform::Machine::load(prefix));
    }
    ~ScratchMachine()
    {
        std::error_code ignored;
        std::filesystem::remove_all(prefix, ignored);
    }
    std::filesystem::path install() const { return prefix / "drive_c" / "ORNEX"; }
};

ScratchMachine const& machine()
{
    static ScratchMachine const scratch;
    return scratch;
}

// Reads the sections in the order they stand in the file, because the reader moves forward through
// one text. A section that can't be read ends the walk quietly, which is a valid outcome for
// arbitrary bytes.
void read_every_section(std::string bytes)
{
    auto text = platform::TextReader::from_bytes(std::move(bytes));
    survey::SnapshotReader reader(text);
    survey::FolderList folders;
    if (!reader.read_stamp() || !reader.read_folder_list(folders))
        return;
    survey::SnapshotItem item;
    while (true) {
        if (!reader.next_item(item))
            return;
        // The End item is the one way on to the configuration copies; a failed next_item has
        // already returned.
        if (item.kind == survey::SnapshotItem::Kind::End)
            break;
        (void)survey::parse_snapshot_size(item.size);
    }
    if (!reader.skip_config_copies())
        return;
    while (reader.next_turn_off_line()) { }
}

std::string read_host(std::filesystem::path const& path)
{
    // A file that can't be opened gives an empty string, so a missing snapshot fails the length
    // test at the end of the run.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<char const*>(data), size);
    read_every_section(bytes);

    auto install = machine().install();
    // The machine is shared by all inputs, so the report and error log of the input before must
    // go. The snapshot needs no removal because it is truncated and rewritten.
    for (auto name : { "Report.dat", "Error.log" })
        std::filesystem::remove(install / name);
    std::ofstream(install / "Snapshot.dat", std::ios::binary | std::ios::trunc) << bytes;
    recorder::RecorderState state(platform::system_clock());
    state.install_folder = "C:\\ORNEX\\";
    state.windows_folder = "C:\\WINDOWS\\";
    state.settings.monitored_drives = "C";
    // The first byte chooses the report items and IgnoreTempFiles.
    unsigned flags = size > 0 ? data[0] : 0xff;
    auto& s = state.settings;
    // The choosing byte is also the first byte of the snapshot itself. A file starting with 'A'
    // (0x41) turns on added folders and configuration changes; an empty one turns on all eight
    // items.
    s.report_dirs_added = flags & 1;
    s.report_dirs_removed = flags & 2;
    s.report_files_added = flags & 4;
    s.report_files_removed = flags & 8;
    s.report_size_changes = flags & 16;
    s.report_date_changes = flags & 32;
    s.report_config_changes = flags & 64;
    s.report_internet_activity = flags & 128;
    // Taken from the lowest bit of the second byte, so inputs shorter than two bytes leave it off.
    s.ignore_temp_files = size > 1 && (data[1] & 1);
    recorder::detect_changes(state);

    auto snapshot = read_host(install / "Snapshot.dat");
    // The end mark with its line break is 18 characters. The length is tested first because substr
    // throws when the start lies past the end.
    if (snapshot.size() < 18 || snapshot.substr(snapshot.size() - 18) != "*END SYSTEM.INI*\r\n")
        std::abort();
    for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp", "Listing.tmp", "Records.tmp", "Report.wrk" }) {
        if (std::filesystem::exists(install / name))
            std::abort();
    }
    return 0;
}
