#include "recorder/error_log.h"

#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/errors.h"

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
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    return line;
}

} // namespace

korvane::Error name_left_out(std::string_view folder, std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string path(folder);
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 0x7F) {
            path += '<';
            path += kHex[byte >> 4];
            path += kHex[byte & 15];
            path += '>';
        } else {
            path += c;
        }
    }
    return korvane::Error { platform::kBadFileNameOrNumber, "Name left out of the listing", std::move(path), "Korvane" };
}

void append_error_log(RecorderState const& state, korvane::Error const& error)
{
    auto log = platform::TextWriter::open(state.path_of(common::kErrorLogName), platform::TextWriter::Mode::Append);
    if (!log)
        return;
    (void)log->write_line(describe(error));
    (void)log->write_line(platform::run_stamp(state.clock->now()));
    (void)log->close();
}

} // namespace recorder
