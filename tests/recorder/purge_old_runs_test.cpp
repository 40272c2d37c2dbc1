/*
 * Checks the purge of old runs against a report built from four dated runs, comparing the whole
 * file byte for byte after each call. Each test sets up a machine with its files, fixes the clock,
 * fills a recorder state with the install folder and the purge age, and then calls the purge once.
 * The outcome depends on the clock, the age in days and the files on the machine, so the cases
 * vary the time around noon, where the day count rounds.
 */
#include "recorder/purge_old_runs.h"

#include "tests/support/fixed_clock.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::crlf;
using Lines = std::vector<std::string>;

namespace {

using testing_support::FixedClock;

platform::DateTime at(int month, int day, int hour, int minute = 0, int second = 0)
{
    platform::DateTime t;
    t.year = 2001;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

// Runs dated 03-17, 03-19, 03-20 and 03-25-2001. Lines that begin with "*"
// but are no header stand between them, and a configuration block of the
// oldest run holds a line that reads like a header of 03-26.
Lines const kRun17 { "*03-17-2001 @ 08:00:00", "AC:\\OLD\\", "~03-17-2001 @ 18:00:00", "*not a header", "*",
    "YC:\\config.sys", "*03-26-2001 @ 08:00:00", "ZC:\\config.sys" };
Lines const kRun19 { "*03-19-2001 @ 08:00:00", "EC:\\x.txt" };
// The dated line inside this configuration block is older than the run itself. It must neither
// count as a header nor cut the run short when the run is kept.
Lines const kRun20 { "*03-20-2001 @ 07:00:00", "YC:\\autoexec.bat", "----Line----", "*03-01-2001 @ 01:00:00",
    "----changed to----", "Z", "ZC:\\autoexec.bat", "~03-20-2001 @ 20:00:00" };
Lines const kRun25 { "*03-25-2001 @ 08:00:00", "DC:\\new.txt" };

// Joins the blocks in the order given, which is their order in the report, so an expected result
// is the same call with the purged runs left out.
Lines runs(std::initializer_list<Lines const*> blocks)
{
    Lines all;
    for (auto const* block : blocks)
        all.insert(all.end(), block->begin(), block->end());
    return all;
}

} // namespace

TEST(PurgeOldRuns, DropsWholeRunsOlderThanThePurgeAge)
{
    std::string const original = crlf(runs({ &kRun17, &kRun19, &kRun20, &kRun25 }));
    struct Case {
        char const* name;
        platform::DateTime now;
        int days;
        std::string expected;
    };
    // At 9:00 on 03-27 with 7 days the limit is 03-20, so the run of that day stays and 03-19
    // goes. At 13:00 the limit moves to 03-21 and only 03-25 stays. With 1 day it is 03-26: taking
    // the false header in the oldest run for a real one would cut the report there instead of
    // leaving it unchanged.
    std::vector<Case> const cases = {
        { "before noon: 7 days old stays", at(3, 27, 9), 7, crlf(runs({ &kRun20, &kRun25 })) },
        { "just before noon", at(3, 27, 11, 59, 59), 7, crlf(runs({ &kRun20, &kRun25 })) },
        { "after noon today counts as tomorrow", at(3, 27, 13), 7, crlf(kRun25) },
        // Day 36977 is odd: its noon rounds to the even day after it.
        { "noon of an odd day", at(3, 27, 12), 7, crlf(kRun25) },
        // Day 36978 is even: its noon stays on it.
        { "noon of an even day", at(3, 28, 12), 8, crlf(runs({ &kRun20, &kRun25 })) },
        { "every header too old: unchanged", at(3, 27, 9), 1, original },
        { "the first header is kept: unchanged", at(3, 27, 9), 30, original },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::MachineFixture machine;
        machine.write("ORNEX/Report.dat", original);
        FixedClock const clock(c.now);
        recorder::RecorderState state(clock);
        state.install_folder = "C:\\ORNEX\\";
        state.settings.auto_purge_days = c.days;
        recorder::purge_old_runs(state);
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), c.expected);
        // The work file must be gone in the unchanged cases too.
        EXPECT_FALSE(machine.exists("ORNEX/Report.new"));
    }
}

TEST(PurgeOldRuns, WithoutAReportFileNothingIsWritten)
{
    testing_support::MachineFixture machine;
    FixedClock const clock(at(3, 27, 9));
    recorder::RecorderState state(clock);
    state.install_folder = "C:\\ORNEX\\";
    state.settings.auto_purge_days = 7;
    recorder::purge_old_runs(state);
    EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
    EXPECT_FALSE(machine.exists("ORNEX/Report.new"));
}

TEST(PurgeOldRuns, DropsTheNotesOfThePurgedRuns)
{
    testing_support::MachineFixture machine;
    machine.write("ORNEX/Report.dat", crlf(runs({ &kRun17, &kRun19, &kRun20, &kRun25 })));
    // The snapshot's first line carries the date of the run that has no header in the report yet;
    // the note with that same date must survive the purge.
    machine.write("ORNEX/Snapshot.dat", crlf({ "03-27-2001 @ 08:00:00", "***" }));
    machine.write("ORNEX/Notes.dat",
        crlf({ "03-17-2001 @ 08:00:00\told", "03-25-2001 @ 08:00:00\tkept", "03-27-2001 @ 08:00:00\tcurrent" }));
    FixedClock const clock(at(3, 27, 13));
    recorder::RecorderState state(clock);
    state.install_folder = "C:\\ORNEX\\";
    state.settings.auto_purge_days = 7;
    recorder::purge_old_runs(state);
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), crlf(kRun25));
    EXPECT_EQ(
        machine.read("ORNEX/Notes.dat"), crlf({ "03-25-2001 @ 08:00:00\tkept", "03-27-2001 @ 08:00:00\tcurrent" }));
}
