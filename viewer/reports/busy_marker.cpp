/*
 * Reads the marker and compares its first line with today's date in marker form, ignoring letter
 * case; lines after the first are not looked at.
 */
#include "viewer/reports/busy_marker.h"

#include "common/file_tests.h"
#include "common/markers.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace viewer {

korvane::Result<MarkerState> busy_marker_state(std::string const& marker_path, platform::Clock const& clock)
{
    if (!common::file_exists(marker_path))
        return MarkerState::Absent;
    auto bytes = platform::read_whole_file(marker_path);
    if (!bytes) {
        // Removed between the test and the read: the recorder is done with it.
        if (bytes.error().number == platform::kFileNotFound)
            return MarkerState::Absent;
        return bytes.error();
    }
    auto lines = platform::split_lines(*bytes);
    if (lines.empty())
        return platform::make_error(platform::kInputPastEndOfFile, marker_path);
    if (platform::equals_ignoring_case(lines.front(), common::todays_marker_date(clock)))
        return MarkerState::Today;
    // Any other first line ends here, whether an older date, a later one or text that is no date.
    return MarkerState::LeftOver;
}

} // namespace viewer
