// The fleet report's sorting of a collector's entries, and its times.
#include "tools/report/fleet_report.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

using Fields = std::map<std::string, std::string>;

void add(tools::FleetGathering& gathering, std::uint64_t at, Fields const& fields)
{
    // The lookup hands out views into the map. Callers pass temporary maps that are gone after the
    // statement, long before finish(), so whatever the gathering keeps has to be its own copy.
    gathering.add(at, [&fields](std::string const& name) -> std::optional<std::string_view> {
        auto found = fields.find(name);
        // A missing field gives nothing, which differs from a field that is present but empty.
        return found == fields.end() ? std::nullopt : std::optional<std::string_view>(found->second);
    });
}

Fields run_of(std::string machine, std::string run, std::string files_added)
{
    // One number fills the files added, the records and the records sent, so the run looks
    // completely sent.
    return { { "MESSAGE_ID", std::string(survey::kRunMessageId) }, { "KORVANE_MACHINE", machine },
        { "KORVANE_RUN", run }, { "KORVANE_FILES_ADDED", files_added }, { "KORVANE_RECORDS", files_added },
        { "KORVANE_RECORDS_SENT", files_added } };
}

Fields record_of(std::string machine, std::string run, std::string path)
{
    return { { "MESSAGE_ID", std::string(survey::kRecordMessageId) }, { "KORVANE_MACHINE", machine },
        { "KORVANE_RUN", run }, { "KORVANE_RECORD", "file-added" }, { "KORVANE_PATH", path } };
}

TEST(FleetReport, SortsRunsByMachineAndMatchesPathsIgnoringCase)
{
    // The pattern is set before anything is added, and its case differs from the paths below on
    // purpose.
    tools::FleetGathering gathering(std::string("d:\\BIN\\*"));
    add(gathering, 1, run_of("desk-2", "12-20-2026 @ 08:00:00", "1"));
    add(gathering, 2, record_of("desk-2", "12-20-2026 @ 08:00:00", "D:\\bin\\tool"));
    add(gathering, 3, run_of("desk-1", "12-20-2026 @ 09:00:00", "2"));
    add(gathering, 4, record_of("desk-1", "12-20-2026 @ 09:00:00", "C:\\APP\\a.exe"));
    add(gathering, 5, record_of("desk-1", "12-20-2026 @ 09:00:00", "D:\\BIN\\Other"));
    // desk-2 sends its run again (it stopped before the run was final): it counts once.
    add(gathering, 6, run_of("desk-2", "12-20-2026 @ 08:00:00", "1"));
    // The record is repeated along with its run, and must not be listed as a second match.
    add(gathering, 7, record_of("desk-2", "12-20-2026 @ 08:00:00", "D:\\bin\\tool"));
    // The count is no number, so it reads as 0, but the run itself is still listed.
    add(gathering, 8, run_of("desk-2", "12-21-2026 @ 08:00:00", "many"));
    // Entries that are not the recorder's, or hold nothing usable.
    add(gathering, 9, { { "MESSAGE", "something else" } });
    // A turn-off does not make a machine appear, so desk-3 stays out of the two expected below.
    add(gathering, 10, { { "MESSAGE_ID", std::string(survey::kTurnOffMessageId) }, { "KORVANE_MACHINE", "desk-3" } });
    add(gathering, 11, { { "MESSAGE_ID", std::string(survey::kRecordMessageId) } });
    auto fleet = gathering.finish();

    ASSERT_EQ(fleet.machines.size(), 2u);
    // Machines come out sorted by name, although desk-2 was added first.
    EXPECT_EQ(fleet.machines[0].name, "desk-1");
    EXPECT_EQ(fleet.machines[1].name, "desk-2");
    ASSERT_EQ(fleet.machines[1].runs.size(), 2u);
    // The repeated run keeps the later time, 6 and not 1.
    EXPECT_EQ(fleet.machines[1].runs[0].logged_usec, 6u);
    EXPECT_EQ(fleet.machines[1].runs[1].counts.files_added, 0u) << "a count that is no number";
    // One file from the first run, sent twice, and 0 from the second; adding up both copies would
    // give 2.
    EXPECT_EQ(fleet.machines[1].totals.files_added, 1u);
    ASSERT_EQ(fleet.matching.size(), 2u);
    // Matches follow the order of the machines, so desk-1 comes first. "C:\APP\a.exe" lies outside
    // the pattern and is missing.
    EXPECT_EQ(fleet.matching[0].path, "D:\\BIN\\Other");
    EXPECT_EQ(fleet.matching[1].machine, "desk-2");
    EXPECT_EQ(fleet.matching[1].logged_usec, 7u);

    tools::FleetQuery query;
    // The query must repeat the gathering's pattern, as the text is expected to name it in the
    // heading of the matches.
    query.path = "d:\\BIN\\*";
    std::ostringstream text;
    tools::write_fleet_text(fleet, query, text);
    // The words follow the numbers: "1 file" but "0 folders" and "2 runs".
    EXPECT_NE(text.str().find("desk-2: 2 runs; 0 folders added, 0 folders removed, 1 file added, "), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find(
                  "Records matching d:\\BIN\\*: 2\n  desk-1  12-20-2026 @ 09:00:00  file-added  D:\\BIN\\Other\n"),
        std::string::npos)
        << text.str();
}

TEST(FleetReport, ReadsTheTimesOfASpan)
{
    // Local time is UTC here, and what it was after the test.
    char const* zone = std::getenv("TZ");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::optional<std::string> before = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    // Put back by a destructor because a failing ASSERT returns from the test at once. A variable
    // that was not set before is removed again, not left empty.
    struct Restore {
        std::optional<std::string> zone;
        ~Restore()
        {
            if (zone)
                setenv("TZ", zone->c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
    } restore { before };
    // The extra 123 microseconds show whether a result was rounded to a second or to a day.
    std::uint64_t const now = 1797811200ull * 1000000 + 123; // 2026-12-21 00:00:00 UTC
    struct Case {
        char const* text;
        // Chooses the end of the span, which matters for a date without a time: "2026-12-21" then
        // means its last second, 86399 seconds after midnight, and not midnight itself.
        bool end;
        std::optional<std::uint64_t> seconds; // nothing: refused
    };
    for (auto const& c : { Case { "2026-12-21", false, 1797811200 }, Case { "2026-12-21", true, 1797811200 + 86399 },
             Case { "2026-12-21 06:30", false, 1797811200 + 6 * 3600 + 1800 },
             Case { "2026-12-21T06:30:15", true, 1797811200 + 6 * 3600 + 1815 }, Case { "today", false, 1797811200 },
             Case { "yesterday", false, 1797811200 - 86400 }, Case { "@1000", false, 1000 },
             Case { "12/21/2026", false, std::nullopt }, Case { "2026-13-01", false, std::nullopt },
             Case { "2026-12-21 25:00", false, std::nullopt }, Case { "@", false, std::nullopt },
             Case { "@99999999999999999999", false, std::nullopt }, Case { "2026-12-21x", false, std::nullopt },
             Case { "", false, std::nullopt } }) {
        SCOPED_TRACE(c.text);
        auto read = tools::parse_fleet_time(c.text, c.end, now);
        ASSERT_EQ(read.ok(), c.seconds.has_value());
        if (c.seconds) {
            // Only whole seconds are compared, so a fraction added to an end time does not matter
            // here.
            EXPECT_EQ(*read / 1000000, *c.seconds);
        }
    }
    // "now" gives back the value passed in, microseconds included, whereas "today" goes back to
    // midnight.
    EXPECT_EQ(*tools::parse_fleet_time("now", false, now), now);
}

} // namespace
