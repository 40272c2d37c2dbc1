// Purging change records: the manual purge from the Files menu, and the
// automatic purge setting.

#include "common/markers.h"
#include "platform/clock.h"
#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"
#include "viewer/forms/auto_purge_form.h"

#include <filesystem>
#include <gtest/gtest.h>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;

namespace {

std::string const kDetails = "GSize: 5 => 6      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC";

// Runs A, B, C; a stray line before the first header; a configuration block
// in B holding a line that begins with "*".
std::vector<std::string> const kReport {
    "Estray line before any run",
    "*03-27-2001 @ 08:15:42",
    "AC:\\NEWAPP\\",
    "~03-27-2001 @ 17:00:00",
    "*03-28-2001 @ 08:00:00",
    "FC:\\WORK\\C.TXT",
    kDetails,
    "YC:\\config.sys",
    "----Line----",
    "*03-27-2001 @ 08:15:42",
    "ZC:\\config.sys",
    "*03-29-2001 @ 09:30:00",
    "EC:\\OLD.TXT",
};

// Builds the file a purge should leave: kReport from the given zero-based index to its end. The
// indices used are 1 (the first run header), 4 (run B's header) and 11 (the last header), so
// adding or removing a line in kReport shifts the numbers in the tests. The index must not exceed
// the size of kReport.
std::vector<std::string> tail_from(std::size_t first)
{
    // Iterator arithmetic takes a signed distance, hence the cast from size_t.
    return std::vector<std::string>(kReport.begin() + static_cast<std::ptrdiff_t>(first), kReport.end());
}

// Compared field by field with the logged box, so a change to the title, icon, buttons or wording
// in the viewer fails the marker case below.
LoggedBox const kBusy { "Sorry", "critical", "ok",
    "Korvane Recorder is currently updating the report. Please try again later." };

// GoogleTest builds a new fixture for each test, so files never carry over between tests. Within
// one test the machine is shared, and a loop over cases must overwrite what the previous case left
// behind.
class PurgeTest : public ::testing::Test {
protected:
    void SetUp() override { machine.write_default_settings(); }

    // Puts the steps between opening the purge window from the menu and the closing click on the
    // main window. The steps must therefore finish with the purge window themselves, by purging,
    // cancelling or answering a box.
    testing_support::ProgramRun run(std::vector<std::string> steps)
    {
        std::vector<std::string> script { "click MainForm.mnuPurgeChanges" };
        script.insert(script.end(), steps.begin(), steps.end());
        script.push_back("click MainForm.Command3");
        return machine.run("ORNEX", script);
    }

    MachineFixture machine;
};

} // namespace

// The block in run B, from its "Y" line to its "Z" line, holds a line spelled exactly like run A's
// header. Taken as a header, it would add a fourth entry to the list; the three expected entries
// show that the block is skipped as a whole. Entries are the header text without the leading "*".
TEST_F(PurgeTest, OffersEveryRunOnceAndBlocksAreUnits)
{
    machine.write("ORNEX/Report.dat", crlf(kReport));
    // The dump has to come before Command2, which closes the window without purging.
    auto result = run({ "dump PurgeForm", "click PurgeForm.Command2" });
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(dumped_entries(result.log, "PurgeForm.Combo1"),
        (std::vector<std::string> { "03-27-2001 @ 08:15:42", "03-28-2001 @ 08:00:00", "03-29-2001 @ 09:30:00" }));
    // The oldest run is preselected. The next test relies on this where it clicks Command1 without
    // selecting anything first.
    EXPECT_EQ(log_field(dump_line(result.log, "PurgeForm.Combo1"), "index"), "0");
    EXPECT_EQ(log_field(dump_line(result.log, "PurgeForm"), "caption"), "Purge Old Change Reports");
    EXPECT_TRUE(has_line(result.log, "hide MainForm"));
}

TEST_F(PurgeTest, KeepsTheChosenRunAndEveryLaterOne)
{
    // Because an empty "after" means the report stays as it was, a case that expects an empty file
    // cannot be written in this table.
    struct Case {
        char const* name;
        std::string report;
        std::vector<std::string> steps;
        std::string after; // "" = unchanged
    };
    std::string const original = crlf(kReport);
    std::vector<Case> const cases {
        { "B chosen: A and the stray line go", original, { "select PurgeForm.Combo1 1", "click PurgeForm.Command1" },
            crlf(tail_from(4)) },
        { "the last run chosen", original, { "select PurgeForm.Combo1 2", "click PurgeForm.Command1" },
            crlf(tail_from(11)) },
        { "the first run chosen drops the lines before it", original, { "click PurgeForm.Command1" },
            crlf(tail_from(1)) },
        { "Enter purges too", original, { "select PurgeForm.Combo1 1", "key PurgeForm enter" }, crlf(tail_from(4)) },
        { "Cancel changes nothing", original, { "select PurgeForm.Combo1 2", "click PurgeForm.Command2" }, "" },
        { "Esc changes nothing", original, { "select PurgeForm.Combo1 2", "key PurgeForm esc" }, "" },
        { "the first header of equal text, ignoring case, wins",
            crlf({ "*Run x", "A1", "*run X", "A2", "*RUN X", "A3" }),
            { "select PurgeForm.Combo1 2", "click PurgeForm.Command1" },
            crlf({ "*Run x", "A1", "*run X", "A2", "*RUN X", "A3" }) },
        { "lone line endings are read as lines and written as CR LF", "Ex\r*A\nB\r\n*B\rC",
            { "select PurgeForm.Combo1 1", "click PurgeForm.Command1" }, crlf({ "*B", "C" }) },
        { "a file without runs offers nothing and Purge changes nothing", crlf({ "Eonly records", "AC:\\X\\" }),
            { "click PurgeForm.Command1" }, "" },
    };
    // All cases use the fixture's one machine, so the report is written afresh each time to undo
    // the previous purge.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        machine.write("ORNEX/Report.dat", c.report);
        auto result = run(c.steps);
        // A failed ASSERT leaves the whole test, so the remaining cases do not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_TRUE(message_boxes(result.log).empty());
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), c.after.empty() ? c.report : c.after);
        // Report.new must be gone whichever way the window was closed, after a purge as well as
        // after a cancel.
        EXPECT_FALSE(machine.exists("ORNEX/Report.new"));
        EXPECT_TRUE(has_line(result.log, "show MainForm"));
    }
}

// A note line is the run's header text, a tab, then the note. Choosing run B removes run A and its
// note, while the note of the later run stays. Run A's header text still occurs in the kept
// report, inside B's configuration block, so looking for that text anywhere in the file would
// wrongly keep the note.
TEST_F(PurgeTest, DropsTheNotesOfThePurgedRuns)
{
    machine.write("ORNEX/Report.dat", crlf(kReport));
    machine.write("ORNEX/Notes.dat", crlf({ "03-27-2001 @ 08:15:42\tA", "03-29-2001 @ 09:30:00\tC" }));
    auto result = run({ "select PurgeForm.Combo1 1", "click PurgeForm.Command1" });
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), crlf(tail_from(4)));
    EXPECT_EQ(machine.read("ORNEX/Notes.dat"), crlf({ "03-29-2001 @ 09:30:00\tC" }));
}

TEST_F(PurgeTest, RefusesOrExplains)
{
    std::string const original = crlf(kReport);
    // A fixed day in 2001 serves as the earlier day, which keeps the case independent of the date
    // on which the test runs.
    std::string yesterday = platform::marker_date(platform::DateTime { 2001, 3, 27 });
    // The steps must hold one "answer OK" for each box expected in "boxes". A case with "purged"
    // set must choose entry 1, since the check compares the report with the lines from run B on.
    struct Case {
        char const* name;
        bool report;
        std::string marker; // "" none; "today" today's date
        bool new_is_folder; // Report.new cannot be written
        std::vector<std::string> steps;
        std::vector<LoggedBox> boxes;
        bool purged;
    };
    // The first two cases are refused before the purge window is of use, so their steps only
    // answer the box. In the last case the error comes after Command1 was clicked, and the report
    // must still be whole.
    std::vector<Case> const cases {
        { "no ReportFile", false, "", false, { "answer OK" },
            { { "Sorry", "critical", "ok", "No reports have been generated yet." } }, false },
        { "the recorder writes today", true, "today", false, { "answer OK" }, { kBusy }, false },
        { "a marker from an earlier day is a leftover", true, yesterday, false,
            { "select PurgeForm.Combo1 1", "click PurgeForm.Command1" }, {}, true },
        { "Report.new cannot be written", true, "", true,
            { "select PurgeForm.Combo1 1", "click PurgeForm.Command1", "answer OK" },
            { { "Problem.", "critical", "ok", "Unable to purge change records. Path/File access error." } }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Markers, reports and the blocking folder would leak from one case into the next, so each
        // case gets its own machine. It hides the fixture's member of the same name; the fixture's
        // run() would use that other machine, which is why the script is put together by hand
        // below.
        MachineFixture machine;
        machine.write_default_settings();
        if (c.report)
            machine.write("ORNEX/Report.dat", original);
        // Today's marker is worked out from the system clock when the case runs, because no fixed
        // text in the table could stay current.
        if (c.marker == "today")
            machine.write("ORNEX/cr.txt", crlf({ common::todays_marker_date(platform::system_clock()) }));
        else if (!c.marker.empty())
            machine.write("ORNEX/cr.txt", crlf({ c.marker }));
        // A folder under the name Report.new prevents a file from being created there, and since
        // it contains another folder, a plain remove cannot clear it out of the way.
        if (c.new_is_folder)
            machine.make_folder("ORNEX/Report.new/inside");
        std::vector<std::string> script { "click MainForm.mnuPurgeChanges" };
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        script.push_back("click MainForm.Command3");
        auto result = machine.run("ORNEX", script);
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(message_boxes(result.log), c.boxes);
        if (c.report) {
            EXPECT_EQ(machine.read("ORNEX/Report.dat"), c.purged ? crlf(tail_from(4)) : original);
        } else {
            // A refused purge must not create an empty report as a side effect.
            EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
        }
        // The marker belongs to a recorder that is still at work, so the viewer has to leave it in
        // place after refusing.
        if (c.marker == "today") {
            EXPECT_TRUE(machine.exists("ORNEX/cr.txt"));
        }
    }
}

// The number rules of the days box, read as the dialog reads them.
TEST(AutoPurgeDays, TextToDays)
{
    struct Case {
        char const* text;
        std::optional<int> days;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, while 3.5 gives 4. Blanks are
    // skipped even between digits, so " 1 2 " is 12, and text after the number is ignored. The
    // limits apply to the number before rounding: 0.6 would round to 1 but is refused. 32767 is
    // the largest value taken, and the long row of nines must be refused like any other number
    // that is too large.
    for (auto [text, days] : {
             // The type is spelled out on each row because a range-for over a braced list has to
             // deduce one common element type.
             Case { "7", 7 },
             Case { "2.5", 2 },
             Case { "3.5", 4 },
             Case { "12 days", 12 },
             Case { " 1 2 ", 12 },
             Case { "1.5", 2 },
             Case { "+5", 5 },
             Case { "32767", 32767 },
             Case { "0", std::nullopt },
             Case { "0.4", std::nullopt },
             Case { "0.6", std::nullopt },
             Case { "-3", std::nullopt },
             Case { "abc", std::nullopt },
             Case { "", std::nullopt },
             Case { ".", std::nullopt },
             Case { "32767.5", std::nullopt },
             Case { "40000", std::nullopt },
             Case { "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                    "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                    "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                    "999999999999",
                 std::nullopt },
         }) {
        SCOPED_TRACE(text);
        // An empty optional equals only another empty one, so a refusal reported as 0 days would
        // fail here.
        EXPECT_EQ(viewer::purge_days_from_text(text), days);
    }
}

TEST(AutoPurgeSetting, DialogStatesAndStoredDays)
{
    LoggedBox const invalid { "Error", "critical", "ok",
        "Number of days old for records to purge is invalid value. Please reenter." };
    struct Case {
        char const* name;
        // The viewer writes a number with a blank on both sides, as in " 7 ". The starting text
        // "30" has none, so finding "30" unchanged afterwards proves that the line was not
        // rewritten.
        std::string stored; // line 2 before
        std::vector<std::string> steps;
        std::vector<LoggedBox> boxes;
        std::string after; // line 2 after
    };
    // A stored 0 opens the dialog with the box clear, so those cases tick it first; with 30 it is
    // already ticked, and the same click clears it. Typing replaces the text: "12 days" over 30
    // stores 12. A refusal leaves the dialog open, which is how one case can go through three
    // refusals and then store 9. A case that ends on a refusal needs Command3 to close the dialog.
    std::vector<Case> const cases {
        { "7 is stored", " 0 ",
            { "click AutoPurgeForm.chkPurge", "type AutoPurgeForm.txtPurgeDays 7", "click AutoPurgeForm.Command1" }, {},
            " 7 " },
        { "2.5 goes to 2", " 0 ",
            { "click AutoPurgeForm.chkPurge", "type AutoPurgeForm.txtPurgeDays 2.5", "click AutoPurgeForm.Command1" },
            {}, " 2 " },
        { "3.5 goes to 4", " 0 ",
            { "click AutoPurgeForm.chkPurge", "type AutoPurgeForm.txtPurgeDays 3.5", "key AutoPurgeForm enter" }, {},
            " 4 " },
        { "12 days gives 12", "30", { "type AutoPurgeForm.txtPurgeDays 12 days", "click AutoPurgeForm.Command1" }, {},
            " 12 " },
        { "ticking with the setting off offers 0, which is refused", " 0 ",
            { "click AutoPurgeForm.chkPurge", "click AutoPurgeForm.Command1", "answer OK",
                "click AutoPurgeForm.Command3" },
            { invalid }, " 0 " },
        { "0.4, -3 and letters are refused, the dialog stays open", "30",
            { "type AutoPurgeForm.txtPurgeDays 0.4", "click AutoPurgeForm.Command1", "answer OK",
                "type AutoPurgeForm.txtPurgeDays -3", "click AutoPurgeForm.Command1", "answer OK",
                "type AutoPurgeForm.txtPurgeDays many", "click AutoPurgeForm.Command1", "answer OK",
                "type AutoPurgeForm.txtPurgeDays 9", "click AutoPurgeForm.Command1" },
            { invalid, invalid, invalid }, " 9 " },
        { "more days than the setting holds are refused", "30",
            { "type AutoPurgeForm.txtPurgeDays 40000", "click AutoPurgeForm.Command1", "answer OK",
                "click AutoPurgeForm.Command3" },
            { invalid }, "30" },
        { "a clear box stores 0", "30", { "click AutoPurgeForm.chkPurge", "click AutoPurgeForm.Command1" }, {}, " 0 " },
        { "Cancel stores nothing", "30", { "type AutoPurgeForm.txtPurgeDays 5", "click AutoPurgeForm.Command3" }, {},
            "30" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        // A complete settings file of fourteen lines, in which only the second, the number of
        // days, differs between cases.
        std::vector<std::string> lines { "c", c.stored, "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ",
            "-1 ", "", " 0 " };
        machine.write_settings(lines);
        std::vector<std::string> script { "click MainForm.mnuSetAutoPurge", "dump AutoPurgeForm" };
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        // The main window is dumped after the steps have closed the dialog, so the log holds its
        // state from that moment.
        script.insert(script.end(), { "dump MainForm", "click MainForm.Command3" });
        auto result = machine.run("ORNEX", script);
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(message_boxes(result.log), c.boxes);
        auto after = testing_support::lines_of(machine.read("ORNEX/ORNEX.ini"));
        // Guards the index below; a shorter file would otherwise be read past its end.
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[1], c.after);
        // The main window is enabled again once the dialog is gone.
        EXPECT_EQ(log_field(dumped_controls(result.log, "MainForm").back(), "enabled"), "1");
        EXPECT_TRUE(has_line(result.log, "unload AutoPurgeForm"));
    }
}

TEST(AutoPurgeSetting, OpensWithTheSetting)
{
    struct Case {
        char const* stored;
        char const* ticked;
        char const* text;
        char const* enabled;
    };
    // With the setting off the text box is empty and disabled, not showing 0. The 0 appears only
    // once the box is ticked, as the refused case in the previous test relies on.
    for (auto [stored, ticked, text, enabled] : { Case { "30", "1", "30", "1" }, Case { " 0 ", "0", "", "0" } }) {
        SCOPED_TRACE(stored);
        MachineFixture machine;
        machine.write_settings(
            { "c", stored, "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "", " 0 " });
        // Both dumps are taken while the dialog is open. That is why the main window is expected
        // to be disabled here, where the previous test, dumping it after the dialog has closed,
        // expects it to be enabled.
        auto result = machine.run("ORNEX",
            { "click MainForm.mnuSetAutoPurge", "dump AutoPurgeForm", "dump MainForm", "click AutoPurgeForm.Command3",
                "click MainForm.Command3" });
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(log_field(dump_line(result.log, "AutoPurgeForm.chkPurge"), "value"), ticked);
        EXPECT_EQ(log_field(dump_line(result.log, "AutoPurgeForm.txtPurgeDays"), "text"), text);
        EXPECT_EQ(log_field(dump_line(result.log, "AutoPurgeForm.txtPurgeDays"), "enabled"), enabled);
        EXPECT_EQ(log_field(dumped_controls(result.log, "MainForm").front(), "enabled"), "0");
    }
}
