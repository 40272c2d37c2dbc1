/*
 * Appends a two-line entry to the error log, the message and then the run stamp; a log that cannot
 * be opened or written is passed over silently.
 */
#include "common/unexpected_end.h"

#include "common/program_files.h"
#include "platform/text_file.h"

namespace common {

void note_unexpected_end(
    std::string const& install_folder, platform::Clock const& clock, std::string_view program, std::string_view what)
{
    if (install_folder.empty())
        return;
    std::string line = std::string(program) + " stopped: " + std::string(what);
    // The text comes from the system; a line break would split the entry.
    for (char& c : line) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // turn into blanks too.
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    auto log = platform::TextWriter::open(install_folder + kErrorLogName, platform::TextWriter::Mode::Append);
    if (!log)
        return;
    (void)log->write_line(line);
    (void)log->write_line(platform::run_stamp(clock.now()));
    (void)log->close();
}

} // namespace common
