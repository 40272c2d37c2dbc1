#include "common/markers.h"

#include "platform/clock.h"
#include "platform/file_operations.h"
#include "platform/text_file.h"

namespace common {

// The marker appears whole, in one step: a reader that finds it finds its date.
korvane::Result<void> write_marker(std::string_view marker_path, platform::Clock const& clock)
{
    return platform::replace_file_with(marker_path, todays_marker_date(clock) + "\r\n");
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
