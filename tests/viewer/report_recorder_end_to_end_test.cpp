// Both reports on files the recorder really wrote: two recorder runs, with a
// change between them, then the report of previous runs; a further change,
// then the live report.

#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using testing_support::MachineFixture;
using viewer_tests::dumped_entries;
using viewer_tests::field;
using Lines = std::vector<std::string>;

// The recorder runs twice before any report is asked for: the first run leaves only a snapshot to
// compare with, and the second run writes the differences as a block in Report.dat. The live
// report at the end compares the disk with the newer snapshot, so changes already recorded no
// longer count there.
TEST(ReportOnRecordedFiles, ShowsWhatTheRecorderFoundAndWhatChangedSince)
{
    MachineFixture machine;
    // Drive c, no purge, every report item on, no turn-off times (the recorder then ends), temporary files ignored.
    machine.write_settings(testing_support::settings_without_turn_off_times());
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
    // Nothing touches this file again. It keeps DATA in place after gone.txt is removed, so DATA
    // counts neither as a deleted directory now nor as a new one when later.txt arrives.
    machine.write("DATA/old.txt", "old");
    machine.write("DATA/gone.txt", "gone");

    auto first = machine.run("ORNREC");
    ASSERT_EQ(first.status, 0) << first.log << first.output;
    ASSERT_TRUE(machine.exists("ORNEX/Snapshot.dat"));

    // APP did not exist at the first run, so this one write yields both a new directory and a new
    // file.
    machine.write("APP/setup.exe", "new program");
    machine.remove("DATA/gone.txt");
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=app.exe" }));
    auto second = machine.run("ORNREC");
    ASSERT_EQ(second.status, 0) << second.log << second.output;
    ASSERT_TRUE(machine.exists("ORNEX/Report.dat"));

    // The date range form is accepted as it opens, which gives the report of previous runs; the
    // live report below needs Option1 first.
    auto previous = machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "dump ReportForm", "click ReportForm.Command5",
            "dump ReportForm", "click ReportForm.Command8", "dump ReportForm", "click ReportForm.OkButton",
            "click MainForm.Command3" });
    ASSERT_EQ(previous.status, 0) << previous.log;
    auto dumps = viewer_tests::dumps_of(previous.log, "ReportForm");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(field(dumps[0], "ReportForm.DirsAdded", "caption"), "1");
    EXPECT_EQ(field(dumps[0], "ReportForm.FilesRem", "caption"), "1");
    EXPECT_EQ(field(dumps[0], "ReportForm.WinChanged", "caption"), "Yes");
    // The asterisk marks a file whose directory is new as well.
    EXPECT_EQ(dumped_entries(dumps[1], "ReportForm.List1"), (Lines { "*c:\\APP\\setup.exe" }));
    EXPECT_EQ(dumped_entries(dumps[2], "ReportForm.List1"),
        (Lines { "----Line----", "load=", "----changed to----", "load=app.exe" }));

    // Since this start: one more file, and WIN.INI back as it was.
    machine.write("DATA/later.txt", "later");
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
    // Option1 switches the date range form from previous runs to the live comparison.
    Lines script { "click MainForm.Command2", "click DateRangeForm.Option1", "click DateRangeForm.Command1" };
    script.insert(script.end(),
        { "dump ReportForm", "click ReportForm.Command5", "dump ReportForm", "click ReportForm.Command8",
            "dump ReportForm", "click ReportForm.OkButton", "click MainForm.Command3" });
    auto live = machine.run("ORNEX", script);
    ASSERT_EQ(live.status, 0) << live.log;
    EXPECT_TRUE(viewer_tests::message_boxes(live.log).empty()) << live.log;
    dumps = viewer_tests::dumps_of(live.log, "ReportForm");
    ASSERT_EQ(dumps.size(), 3u);
    // APP is part of the second run's snapshot by now, hence 0 here against 1 in the report above.
    EXPECT_EQ(field(dumps[0], "ReportForm.DirsAdded", "caption"), "0");
    EXPECT_EQ(field(dumps[0], "ReportForm.FilesAdded", "caption"), "1");
    EXPECT_EQ(field(dumps[0], "ReportForm.FilesRem", "caption"), "0");
    EXPECT_EQ(field(dumps[0], "ReportForm.WinChanged", "caption"), "Yes");
    // No asterisk this time, as DATA is an old directory.
    EXPECT_EQ(dumped_entries(dumps[1], "ReportForm.List1"), (Lines { "c:\\DATA\\later.txt" }));
    // The direction is reversed from the first report: load=app.exe is the recorded line and the
    // empty load= is the present one. The live report also frames its changes differently, with a
    // count of lines above and a rule of 33 dashes below.
    EXPECT_EQ(dumped_entries(dumps[2], "ReportForm.List1"),
        (Lines { "* * * * * * The following 1 line(s) were changed * * * * * *", "load=app.exe", "changed to",
            "load=", std::string(33, '-') }));
}

} // namespace
