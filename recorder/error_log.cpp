/*
 * Turns an error into a single line of text and appends it, followed by a time stamp, to the log.
 * The file is opened and closed for each entry, so no handle stays open between errors. The entry
 * for a left-out name is only built here; it reaches the log when a caller passes it on.
 */
#include "recorder/error_log.h"

#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace recorder {

namespace {

// One line: the description, then what it concerns.
std::string describe(korvane::Error const& error)
{
    std::string line = error.description.empty() ? std::string("Unexpected error") : error.description;
    if (!error.path.empty())
        line += ": " + error.path;
    // Line breaks would split the entry; the texts come from outside input.
    for (char& c : line) {
        // The cast keeps bytes of 128 and above, negative where char is signed, from being taken
        // for control characters.
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    return line;
}

} // namespace

korvane::Error name_left_out(std::string_view folder, std::string_view name)
{
    return korvane::Error { platform::kBadFileNameOrNumber, "Name left out of the listing",
        std::string(folder) + platform::escape_control_bytes(name), "Korvane" };
}

void append_error_log(RecorderState const& state, korvane::Error const& error)
{
    auto log = platform::TextWriter::open(state.path_of(common::kErrorLogName), platform::TextWriter::Mode::Append);
    if (!log)
        return;
    (void)log->write_line(describe(error));
    (void)log->write_line(platform::run_stamp(state.clock().now()));
    (void)log->close();
}

} // namespace recorder
