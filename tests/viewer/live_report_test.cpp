// The live report since the current start-up, through the running viewer:
// its preconditions, its messages, and the report window it fills.

#include "platform/clock.h"
#include "tests/support/machine_fixture.h"
#include "tests/viewer/live_snapshot_builder.h"
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using testing_support::MachineFixture;
using viewer_tests::dumped_entries;
using viewer_tests::field;
using viewer_tests::log_field;
using viewer_tests::LoggedBox;
using viewer_tests::message_boxes;
using Lines = std::vector<std::string>;

// Opens the live report in the running viewer by script and checks its message boxes, the order of
// its windows and the figures and lists on show. These three clicks lead from the main window to
// the report and begin every script here. A test takes a snapshot, changes the disks and calls
// live_report(), which adds the answers, the steps in the report window and the closing; the test
// of a refused report writes its own script, since no report window comes up. All results are read
// from the log of the run.
Lines const kOpenLiveReport
    = { "click MainForm.Command2", "click DateRangeForm.Option1", "click DateRangeForm.Command1" };

class LiveReportTest : public testing::Test {
protected:
    // Lays down the old state, so it has to be in place before a test takes its snapshot. gone.txt
    // is there to be deleted later, and WIN.INI to gain a line or to fill the copies in the
    // snapshot.
    void SetUp() override
    {
        m_machine.write_default_settings();
        m_machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
        m_machine.write("DATA/kept.txt", "kept");
        m_machine.write("DATA/gone.txt", "gone");
    }

    // Opens the live report, answers `answers` to its messages, runs `steps` in the
    // report window, and closes it and the viewer. An answer waits for its
    // message box, a step on the report window for that window.
    testing_support::ProgramRun live_report(Lines const& answers, Lines const& steps)
    {
        // Works on a copy, because the constant is shared by all tests. Answers follow the opening
        // clicks directly, since the messages come while the report is being made, before there is
        // a window to click in.
        Lines opening = kOpenLiveReport;
        opening.insert(opening.end(), answers.begin(), answers.end());
        return viewer_tests::run_viewer(m_machine, viewer_tests::report_window_script(opening, steps));
    }

    MachineFixture m_machine;
};

TEST_F(LiveReportTest, WithoutAReadySnapshotItSaysSoAndReturns)
{
    // The marker files carry the date of the day the test runs, so it is computed and not written
    // out.
    std::string const today = platform::marker_date(platform::system_clock().now());
    LoggedBox const not_ready { "Snapshot File Not Ready!", "none", "ok",
        "Korvane is currently creating the snapshot file. Cannot show information yet" };
    struct Case {
        char const* name;
        bool snapshot;
        char const* marker;
        LoggedBox box;
    };
    // The last two cases have a complete snapshot, so the marker file alone must hold the report
    // back.
    Case const cases[] = {
        { "no snapshot", false, nullptr,
            { "No Snapshot File!", "none", "ok", "No snapshot file has been created yet." } },
        { "the snapshot is being written", true, "ORNEX/cs.txt", not_ready },
        { "the report is being written", true, "ORNEX/cr.txt", not_ready },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one machine. Without this, the cs.txt of the second case would still be
        // there in the third, which would then pass without cr.txt being looked at.
        m_machine.remove("ORNEX/Snapshot.dat");
        m_machine.remove("ORNEX/cs.txt");
        m_machine.remove("ORNEX/cr.txt");
        if (c.snapshot)
            live_tests::take_snapshot(m_machine);
        if (c.marker)
            m_machine.write(c.marker, crlf({ today }));
        Lines script = kOpenLiveReport;
        // Dumping MainForm after the answer shows that the viewer came back to it; Command3 then
        // ends the run with status 0.
        script.insert(script.end(), { "answer OK", "dump MainForm", "click MainForm.Command3" });
        auto run = m_machine.run("ORNEX", script);
        EXPECT_EQ(run.status, 0) << run.log;
        auto boxes = message_boxes(run.log);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.box);
        // The refusal comes before any work starts, so the progress window must not appear in the
        // log at all.
        EXPECT_EQ(run.log.find("WaitForm"), std::string::npos);
        EXPECT_EQ(field(run.log, "MainForm", "visible"), "1");
    }
}

TEST_F(LiveReportTest, ShowsTheChangesSinceTheSnapshotInTheReportWindow)
{
    live_tests::take_snapshot(m_machine);
    m_machine.write("NEW/a.txt", "a");
    m_machine.remove("DATA/gone.txt");
    m_machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=", "run=x.exe" }));

    // Four dumps: the summary as it opens, then one after each of the three list buttons. Their
    // order gives the indexes of dumps below.
    auto run = live_report({},
        { "dump ReportForm", "click ReportForm.Command5", "dump ReportForm", "click ReportForm.Command3",
            "dump ReportForm", "click ReportForm.Command8", "dump ReportForm" });
    // With a complete snapshot and readable drives nothing may ask for an answer; a box would
    // leave the script without one.
    EXPECT_TRUE(message_boxes(run.log).empty()) << run.log;
    // The report window comes up before the progress window goes.
    auto shown = run.log.find("show ReportForm");
    auto unloaded = run.log.find("unload WaitForm");
    ASSERT_NE(shown, std::string::npos);
    ASSERT_NE(unloaded, std::string::npos);
    EXPECT_LT(shown, unloaded);

    auto dumps = viewer_tests::dumps_of(run.log, "ReportForm");
    ASSERT_EQ(dumps.size(), 4u);
    auto const& first = dumps[0];
    // The figures follow from the three changes above: NEW is the one folder added, a.txt the one
    // file added and gone.txt the one file removed.
    EXPECT_EQ(field(first, "ReportForm.DirsAdded", "caption"), "1");
    EXPECT_EQ(field(first, "ReportForm.FilesAdded", "caption"), "1");
    EXPECT_EQ(field(first, "ReportForm.FilesRem", "caption"), "1");
    EXPECT_EQ(field(first, "ReportForm.FilesRem", "color"), "#FF0000");
    // Configuration files are shown as Yes or No, not as a count.
    EXPECT_EQ(field(first, "ReportForm.WinChanged", "caption"), "Yes");
    EXPECT_EQ(field(first, "ReportForm.AutoChanged", "caption"), "No");

    // Each list in turn: new files, deleted files, WIN.INI.
    EXPECT_EQ(dumped_entries(dumps[1], "ReportForm.List1"), (Lines { "* C:\\NEW\\a.txt" }));
    EXPECT_EQ(dumped_entries(dumps[2], "ReportForm.List1"), (Lines { "C:\\DATA\\gone.txt" }));
    // Backup stays as the summary set it, whatever list is shown.
    EXPECT_EQ(field(dumps[2], "ReportForm.BackupButton", "enabled"), "1");
    // The heading carries the number of added lines, and load= is absent because it stands in both
    // versions.
    EXPECT_EQ(dumped_entries(dumps[3], "ReportForm.List1"),
        (Lines { "* * * * * * The following 1 line(s) were added * * * * * *", "run=x.exe" }));
}

TEST_F(LiveReportTest, ADriveThatCannotBeReadIsReportedAndSkipped)
{
    auto drive_d = m_machine.add_drive('d');
    std::filesystem::create_directories(drive_d / "GAMES");
    live_tests::take_snapshot(m_machine, "Cd");
    std::filesystem::remove_all(drive_d);

    // The message about the drive interrupts the comparison, so it has to be answered before the
    // report window can be dumped.
    auto run = live_report({ "answer OK" }, { "dump ReportForm" });
    auto boxes = message_boxes(run.log);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
        (LoggedBox {
            "Problem.", "exclamation", "ok", "Unable to read drive d. Possibly no disk there. Skipping that drive." }));
    EXPECT_EQ(field(run.log, "ReportForm.DirsRem", "caption"), "2");
}

TEST_F(LiveReportTest, ATruncatedSnapshotShowsWhatWasFound)
{
    auto lines = live_tests::snapshot_lines("C");
    // The two lines of WIN.INI and the four end marks already make six lines, so the cut stays
    // within the copies and the list of files remains whole.
    lines.resize(lines.size() - 6); // into the configuration copies
    m_machine.write("ORNEX/Snapshot.dat", crlf(lines));
    m_machine.remove("DATA/gone.txt");

    auto run = live_report({ "answer OK" }, { "dump ReportForm" });
    auto boxes = message_boxes(run.log);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
        (LoggedBox { "Houston, we have a problem", "critical", "ok",
            "The report of today's system status is corrupted. Unable to report all changes. "
            "Showing changes that have been found." }));
    // The deleted file is still counted, because the file entries come before the copies and were
    // read in full.
    EXPECT_EQ(field(run.log, "ReportForm.FilesRem", "caption"), "1");
}

TEST_F(LiveReportTest, AFailureInTheWindowIsReportedAndTheWindowStays)
{
    // Without a printer, the print button has to fail, which gives an error raised inside the open
    // report window.
    m_machine.set_machine_lines({ "printer = none" });
    live_tests::take_snapshot(m_machine);
    m_machine.remove("DATA/gone.txt");
    // Printing brings up two boxes in turn, so two answers are needed before the dump can run.
    auto run = live_report({},
        { "click ReportForm.Command3", "click ReportForm.PrintButton", "answer OK", "answer OK", "dump ReportForm" });
    auto boxes = message_boxes(run.log);
    ASSERT_EQ(boxes.size(), 2u) << run.log;
    // The second box reports the failure; the dump after it shows the report window still open.
    EXPECT_EQ(boxes[1].title, "ATTENTION. An error has occurred");
    EXPECT_EQ(boxes[1].icon, "critical");
    EXPECT_EQ(field(run.log, "ReportForm", "visible"), "1");
}

} // namespace
