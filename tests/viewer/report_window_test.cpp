// The report window on a report of previous runs, through the running viewer:
// the summary, the Details lists with their headings, Print and Backup, and
// the Size Only box.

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
using viewer_tests::log_field;
using Lines = std::vector<std::string>;

// Equal sizes with different dates: the entry that Size Only must drop.
std::string const kDateOnly = "Size: 100 => 100      Date: 01/01/2024 08:00:00 UTC => 01/02/2024 08:00:00 UTC";
// The size moves from 100 to 250 along with the date, so this entry survives Size Only.
std::string const kGrown = "Size: 100 => 250      Date: 01/01/2024 08:00:00 UTC => 01/02/2024 08:00:00 UTC";

// Two runs with one or more records of every kind.
Lines const kReport = {
    "*01-01-2024 @ 08:00:00",
    "AC:\\NEW\\",
    "AC:\\NEW\\SUB\\",
    "BC:\\GONE\\",
    "CC:\\NEW\\a.txt",
    "DC:\\OLD\\b.txt",
    "EC:\\OLD\\c.txt",
    "FC:\\OLD\\dated.txt",
    "G" + kDateOnly,
    "YC:\\WINDOWS\\WIN.INI",
    "----Following line was added----",
    "*load=x",
    "ZC:\\WINDOWS\\WIN.INI",
    "*01-02-2024 @ 08:00:00",
    "FC:\\OLD\\grown.txt",
    "G" + kGrown,
    "DC:\\WINDOWS\\Temporary Internet Files\\page.htm",
};

// Each test gets its own machine with default settings, and the tests hand in Report.dat line by
// line instead of running the recorder, so every count can be traced to a record in the list.
class ReportWindowTest : public testing::Test {
protected:
    void SetUp() override { m_machine.write_default_settings(); }

    // Replaces Report.dat before starting the viewer, so a test may call this several times and
    // each call sees only its own lines. The steps are placed inside the script that report_script
    // builds, which opens the report and leaves it again; callers pass just what happens in
    // between.
    testing_support::ProgramRun report(Lines const& report_lines, Lines const& steps)
    {
        m_machine.write("ORNEX/Report.dat", crlf(report_lines));
        return viewer_tests::run_viewer(m_machine, viewer_tests::report_script(steps));
    }

    MachineFixture m_machine;
};

TEST_F(ReportWindowTest, AReportWithoutChangesShowsZerosAndNoInDarkBlue)
{
    // A start line and a turn-off line with no records between them: the report has a run to show,
    // but nothing changed in it.
    auto run = report({ "*01-01-2024 @ 08:00:00", "~01-01-2024 @ 17:00:00" }, { "dump ReportForm" });
    for (auto label : { "DirsRem", "DirsAdded", "FilesRem", "FilesMod", "FilesAdded" }) {
        SCOPED_TRACE(label);
        EXPECT_EQ(field(run.log, std::string("ReportForm.") + label, "caption"), "0");
        EXPECT_EQ(field(run.log, std::string("ReportForm.") + label, "color"), "#0000C0");
    }
    for (auto label : { "AutoChanged", "ConfigChanged", "WinChanged", "SystemChanged" }) {
        SCOPED_TRACE(label);
        EXPECT_EQ(field(run.log, std::string("ReportForm.") + label, "caption"), "No");
        EXPECT_EQ(field(run.log, std::string("ReportForm.") + label, "color"), "#0000C0");
    }
    EXPECT_EQ(field(run.log, "ReportForm.InternetActivity", "caption"), "No");
    // The "No" for Internet activity has a blue of its own, #0000FF, unlike the #0000C0 of the
    // other labels, so it can't join the loop above.
    EXPECT_EQ(field(run.log, "ReportForm.InternetActivity", "color"), "#0000FF");
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(field(run.log, "ReportForm.Command" + std::to_string(n), "visible"), "0") << n;
    EXPECT_EQ(field(run.log, "ReportForm.chkSizeOnly", "visible"), "0");
    // Both buttons are present but disabled, while the View button and the Details buttons are
    // hidden altogether.
    EXPECT_EQ(field(run.log, "ReportForm.PrintButton", "enabled"), "0");
    EXPECT_EQ(field(run.log, "ReportForm.BackupButton", "enabled"), "0");
    EXPECT_EQ(field(run.log, "ReportForm.ViewButton", "visible"), "0");
    EXPECT_EQ(field(run.log, "ReportForm", "caption"), "Report");
    EXPECT_EQ(field(run.log, "ReportForm", "width"), "9285");
    EXPECT_EQ(field(run.log, "ReportForm", "height"), "5625");
}

TEST_F(ReportWindowTest, CountsOfChangesAreRedWithTheirDetailsButtons)
{
    auto run = report(kReport, { "dump ReportForm" });
    struct Case {
        char const* label;
        char const* caption;
        char const* color;
        int details;
    };
    // The counts add up both runs of kReport. DirsAdded is 2 from the two A records, and FilesMod
    // is 2 from one F record in each run. FilesAdded is 2 from a.txt (C) and b.txt (D): page.htm
    // is a D record too, but it lies under Temporary Internet Files, so it counts as Internet
    // activity and not as a third new file.
    Case const cases[] = {
        { "DirsRem", "1", "#FF0000", 1 },
        { "DirsAdded", "2", "#FF0000", 2 },
        { "FilesRem", "1", "#FF0000", 3 },
        { "FilesMod", "2", "#FF0000", 4 },
        { "FilesAdded", "2", "#FF0000", 5 },
        { "AutoChanged", "No", "#0000C0", 0 },
        { "ConfigChanged", "No", "#0000C0", 0 },
        { "WinChanged", "Yes", "#FF0000", 8 },
        { "SystemChanged", "No", "#0000C0", 0 },
        { "InternetActivity", "Yes", "#FF0000", 10 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(field(run.log, std::string("ReportForm.") + c.label, "caption"), c.caption);
        EXPECT_EQ(field(run.log, std::string("ReportForm.") + c.label, "color"), c.color);
    }
    for (int n = 1; n <= 10; ++n) {
        // Details buttons follow the categories that have changes: 1 to 5 for directories and
        // files, 8 for WIN.INI and 10 for Internet files. Buttons 6, 7 and 9 stay hidden because
        // kReport has no records for them.
        bool shown = n <= 5 || n == 8 || n == 10;
        EXPECT_EQ(field(run.log, "ReportForm.Command" + std::to_string(n), "visible"), shown ? "1" : "0") << n;
    }
    // The box is on offer because there are changed files it could filter.
    EXPECT_EQ(field(run.log, "ReportForm.chkSizeOnly", "visible"), "1");
    EXPECT_EQ(field(run.log, "ReportForm.BackupButton", "enabled"), "1");
    // Printing needs a list on show, and the summary alone has none; Backup is enabled already.
    EXPECT_EQ(field(run.log, "ReportForm.PrintButton", "enabled"), "0");
}

TEST_F(ReportWindowTest, DetailsShowTheListOfTheirCategoryUnderItsHeading)
{
    // The view and backup flags differ per category: files that still exist can be viewed, while
    // deleted files, directories and lines of WIN.INI cannot. Internet files can be viewed but not
    // backed up.
    struct Case {
        int details;
        char const* heading;
        Lines items;
        bool view;
        bool backup;
    };
    // A changed file takes two entries, its path and then its details, so category 4 has four
    // entries for two files. In category 5 the C record gets an asterisk for its new directory and
    // the D record gets none. The lines of WIN.INI appear as they stand in the block, without the
    // Y and Z lines around them; the star in "*load=x" comes from the report itself.
    Case const cases[] = {
        { 1, "Deleted directories", { "C:\\GONE\\" }, false, false },
        { 2, "New directories", { "C:\\NEW\\", "C:\\NEW\\SUB\\" }, false, false },
        { 3, "Deleted files", { "C:\\OLD\\c.txt" }, false, false },
        { 4, "Changed files", { "C:\\OLD\\dated.txt", kDateOnly, "C:\\OLD\\grown.txt", kGrown }, true, true },
        { 5, "New files (asterisk at left of file name indicates file is in new directory)",
            { "*C:\\NEW\\a.txt", "C:\\OLD\\b.txt" }, true, true },
        { 8, "WIN.INI changes", { "----Following line was added----", "*load=x" }, false, false },
        { 10, "Internet files", { "C:\\WINDOWS\\Temporary Internet Files\\page.htm" }, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.heading);
        // Every case starts the viewer afresh, so no button state is carried over from the list
        // before.
        auto run = report(kReport, { "click ReportForm.Command" + std::to_string(c.details), "dump ReportForm" });
        EXPECT_EQ(field(run.log, "ReportForm.ChangeType", "caption"), c.heading);
        EXPECT_EQ(dumped_entries(run.log, "ReportForm.List1"), c.items);
        EXPECT_EQ(field(run.log, "ReportForm.ViewButton", "visible"), c.view ? "1" : "0");
        // Visible does not mean enabled: the script selects no entry in the list, and View stays
        // disabled.
        EXPECT_EQ(field(run.log, "ReportForm.ViewButton", "enabled"), "0");
        EXPECT_EQ(field(run.log, "ReportForm.lblViewInstructions", "visible"), c.view ? "1" : "0");
        EXPECT_EQ(field(run.log, "ReportForm.PrintButton", "enabled"), "1");
        EXPECT_EQ(field(run.log, "ReportForm.BackupButton", "enabled"), c.backup ? "1" : "0");
    }
}

TEST_F(ReportWindowTest, BackupFollowsTheListOnShow)
{
    // Both lists are opened in one run, unlike in the test above, so this shows that Backup is
    // switched back on after the deleted files had switched it off.
    auto run = report(
        kReport, { "click ReportForm.Command3", "dump ReportForm", "click ReportForm.Command5", "dump ReportForm" });
    auto dumps = viewer_tests::dumps_of(run.log, "ReportForm");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(field(dumps[0], "ReportForm.BackupButton", "enabled"), "0");
    EXPECT_EQ(field(dumps[1], "ReportForm.BackupButton", "enabled"), "1");
}

TEST_F(ReportWindowTest, SizeOnlyLeavesOutFilesWhoseDateAloneChanged)
{
    // Ticked while the changed files are on show: the list is built again at once.
    auto run = report(kReport, { "click ReportForm.Command4", "click ReportForm.chkSizeOnly", "dump ReportForm" });
    // dated.txt goes together with its details line; no orphaned entry is left behind.
    EXPECT_EQ(dumped_entries(run.log, "ReportForm.List1"), (Lines { "C:\\OLD\\grown.txt", kGrown }));
    EXPECT_EQ(field(run.log, "ReportForm.chkSizeOnly", "value"), "1");

    // Ticked while another list is on show: that list stays; the box counts next time.
    run = report(kReport,
        { "click ReportForm.Command3", "click ReportForm.chkSizeOnly", "dump ReportForm", "click ReportForm.Command4",
            "dump ReportForm" });
    auto dumps = viewer_tests::dumps_of(run.log, "ReportForm");
    ASSERT_EQ(dumps.size(), 2u);
    // The deleted files are unaffected by the tick.
    EXPECT_EQ(dumped_entries(dumps[0], "ReportForm.List1"), (Lines { "C:\\OLD\\c.txt" }));
    EXPECT_EQ(dumped_entries(dumps[1], "ReportForm.List1"), (Lines { "C:\\OLD\\grown.txt", kGrown }));

    // Unticked again: both files.
    run = report(kReport,
        { "click ReportForm.Command4", "click ReportForm.chkSizeOnly", "click ReportForm.chkSizeOnly",
            "dump ReportForm" });
    // Two files with a path and a details line each.
    EXPECT_EQ(dumped_entries(run.log, "ReportForm.List1").size(), 4u);
}

TEST_F(ReportWindowTest, ExitShowsTheMainWindowAndUnloadsTheReport)
{
    // Without steps of its own, the script does nothing in the report window but leave it.
    auto run = report(kReport, {});
    // The last occurrence counts, since the main window may have been shown earlier in the same
    // log.
    auto shown = run.log.rfind("show MainForm");
    auto unloaded = run.log.rfind("unload ReportForm");
    ASSERT_NE(shown, std::string::npos);
    ASSERT_NE(unloaded, std::string::npos);
    // The main window must be back before the report goes, so that there is no moment without a
    // window.
    EXPECT_LT(shown, unloaded);
    // Escape presses Exit.
    m_machine.write("ORNEX/Report.dat", crlf(kReport));
    // The script is written out here because the window must be left by key and not by the usual
    // exit of report_script.
    auto escaped = m_machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "key ReportForm esc", "dump MainForm",
            "click MainForm.Command3" });
    EXPECT_EQ(escaped.status, 0) << escaped.log;
    EXPECT_TRUE(viewer_tests::has_line(escaped.log, "unload ReportForm"));
}

TEST_F(ReportWindowTest, AFailureWhileTheWindowRunsEndsTheReportThroughTheTrap)
{
    // No printer: the print of the list on show fails.
    m_machine.set_machine_lines({ "printer = none" });
    m_machine.write("ORNEX/Report.dat", crlf(kReport));
    // The first OK answers the printer prompt and the second one the error message. No step
    // presses Exit, since the trap itself ends the report and the script goes on in the main
    // window.
    auto run = m_machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "click ReportForm.Command1",
            "click ReportForm.PrintButton", "answer OK", "answer OK", "dump MainForm", "click MainForm.Command3" });
    EXPECT_EQ(run.status, 0) << run.log;
    auto boxes = viewer_tests::message_boxes(run.log);
    // The size is checked first because boxes[1], the error message, is read next; boxes[0] is the
    // printer prompt.
    ASSERT_EQ(boxes.size(), 2u) << run.log;
    EXPECT_NE(boxes[1].text.find("Reporting Changes has been cancelled to avoid program crash."), std::string::npos);
    EXPECT_EQ(field(run.log, "MainForm", "visible"), "1");
}

} // namespace
