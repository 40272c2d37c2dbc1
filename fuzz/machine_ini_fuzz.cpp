// machine.ini is outside text: any bytes must give a machine whose settings
// stay within their rules.
#include "platform/machine.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A prefix with drives C, D and E, so that drive sections have drives to act on.
fs::path const& fuzz_prefix()
{
    // Set up on the first call only; later inputs reuse the same folders.
    static fs::path prefix = [] {
        auto path = fs::temp_directory_path() / ("korvane-ini-fuzz-" + std::to_string(getpid()));
        fs::create_directories(path / "dosdevices");
        for (char letter : { 'c', 'd', 'e' }) {
            auto root = path / (std::string("drive_") + letter);
            fs::create_directories(root);
            // A link that already exists gives an error code here instead of an exception.
            std::error_code ignored;
            fs::create_directory_symlink(root, path / "dosdevices" / (std::string(1, letter) + ":"), ignored);
        }
        // atexit takes a plain function pointer, so this lambda cannot capture path and builds the
        // name again; both spellings must stay alike.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("korvane-ini-fuzz-" + std::to_string(getpid())), ignored);
        });
        return path;
    }();
    return prefix;
}

// Traps in every build, where an assert would vanish under NDEBUG.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto machine = platform::Machine::from_ini_text(fuzz_prefix(), text);

    auto const& windows = machine.windows_directory();
    check(windows.size() >= 2 && windows[1] == ':');
    // The cast lets bytes from 0x80 up pass; as negative chars they would fail the comparison.
    for (char c : windows)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    auto const& printer = machine.printer();
    check(printer == "default" || printer == "none" || printer.rfind("file:", 0) == 0);

    check(!machine.name().empty() && machine.name().size() <= 255);
    for (char c : machine.name())
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);

    // The three linked drives must remain whatever the text says, none added and none dropped.
    check(machine.drives().size() == 3);
    // Starting from 0, below every letter, the strict comparison proves both rising order and no
    // duplicates.
    char previous = 0;
    for (auto const& drive : machine.drives()) {
        check(drive.letter > previous && drive.letter >= 'a' && drive.letter <= 'z');
        previous = drive.letter;
        // Reads as an implication: a CD-ROM drive must be read-only, while other types may be
        // either.
        check(drive.type != platform::DriveType::CdRom || drive.read_only);
        for (char c : drive.label)
            check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        // Looks the drive up by its capital, 'd' - 'a' + 'A' giving 'D', so the lookup must accept
        // upper case although the list holds lower case.
        check(machine.drive(static_cast<char>(drive.letter - 'a' + 'A')).has_value());
    }
    return 0;
}
