/*
 * Checks how the lines of a report become the entries of the start times list, without running the
 * viewer. Report text goes through the reader into start_time_entries, and add_current_run then
 * appends the run still in progress. Each case compares the whole list, so order and blank entries
 * count as well.
 */
#include "tests/support/machine_fixture.h"
#include "viewer/reports/start_time_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using Entries = std::vector<std::string>;

// The current run is added last and with a fixed stamp, so every expected list ends with the same
// two entries, even for an empty report.
Entries listed(std::string const& report_bytes)
{
    auto reader = survey::ReportFileReader::from_bytes(report_bytes);
    auto entries = viewer::start_time_entries(reader);
    viewer::add_current_run(entries, "03-29-2001 @ 07:59:00");
    return entries;
}

TEST(StartTimeList, PairsEachEndWithTheStartAboveIt)
{
    struct Case {
        char const* name;
        std::string report;
        Entries expected;
    };
    // Every end is followed by a blank entry. A start without an end gets neither, so the next
    // start follows directly. A second turn-off line in one run gives a further "Ended" entry and
    // blank, without repeating the start. In the last case LF, CR and CRLF each end one line.
    Case const cases[] = {
        { "two runs, the first with a turn-off",
            crlf({ "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "CC:\\NEWAPP\\A.EXE", "FC:\\x.txt",
                "GSize: 512 => 640      Date: 03/27/2001 08:00:00 UTC => 03/27/2001 09:00:00 UTC",
                "~03-27-2001 @ 17:02:10", "*03-28-2001 @ 08:01:00", "EC:\\OLD.TXT" }),
            { "Started: 03-27-2001 @ 08:15:42", "Ended: 03-27-2001 @ 17:02:10", "", "Started: 03-28-2001 @ 08:01:00",
                "Started: 03-29-2001 @ 07:59:00", "Ended: Still running" } },
        { "several turn-off lines, one from the task list",
            crlf({ "*03-27-2001 @ 08:15:42", "~03-27-2001 @ 12:00:00 - Closed illegally.", "~03-27-2001 @ 17:02:10" }),
            { "Started: 03-27-2001 @ 08:15:42", "Ended: 03-27-2001 @ 12:00:00 - Closed illegally.", "",
                "Ended: 03-27-2001 @ 17:02:10", "", "Started: 03-29-2001 @ 07:59:00", "Ended: Still running" } },
        // Lines of a configuration file inside its block are never headers or turn-offs.
        { "star and tilde lines inside a configuration block",
            crlf({ "*03-27-2001 @ 08:15:42", "YC:\\autoexec.bat", "----Line----", "*REM a starred line", "~tilde line",
                "Zc:\\AUTOEXEC.BAT", "~03-27-2001 @ 17:02:10" }),
            { "Started: 03-27-2001 @ 08:15:42", "Ended: 03-27-2001 @ 17:02:10", "", "Started: 03-29-2001 @ 07:59:00",
                "Ended: Still running" } },
        { "no report lines at all", "", { "Started: 03-29-2001 @ 07:59:00", "Ended: Still running" } },
        { "line ends of every kind", "*a\n~b\r*c\r\n",
            { "Started: a", "Ended: b", "", "Started: c", "Started: 03-29-2001 @ 07:59:00", "Ended: Still running" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(c.report), c.expected);
    }
}

} // namespace
