#include "common/markers.h"

#include "platform/clock.h"
#include "platform/text_file.h"

namespace common {

korvane::Result<void> write_marker(std::string_view marker_path, platform::Clock const& clock)
{
    auto writer = platform::TextWriter::open(marker_path, platform::TextWriter::Mode::Create);
    if (!writer.ok())
        return writer.error();
    auto written = writer->write_line(todays_marker_date(clock));
    auto closed = writer->close();
    if (!written.ok())
        return written;
    return closed;
}

std::optional<std::string> read_marker(std::string_view marker_path)
{
    auto reader = platform::TextReader::open(marker_path);
    if (!reader.ok())
        return std::nullopt;
    // An empty marker has an empty first line: it names no date, so it is
    // never today's.
    auto line = reader->read_line();
    reader->close();
    return line.value_or(std::string());
}

std::string todays_marker_date(platform::Clock const& clock)
{
    return platform::marker_date(clock.now());
}

} // namespace common
