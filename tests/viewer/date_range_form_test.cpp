// The date range window of "Report Changes", through the running viewer: the
// run lists, the default choice, the options, and the stale busy markers.

#include "platform/clock.h"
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

// Each test gets a machine of its own with default settings and no report; the tests write the
// report or the markers they need. Tests whose script stops early or takes another way out call
// the machine directly instead of open_and_cancel.
class DateRangeFormTest : public testing::Test {
protected:
    void SetUp() override { m_machine.write_default_settings(); }

    // Opens the window, dumps it, runs `steps`, cancels and ends the viewer.
    testing_support::ProgramRun open_and_cancel(Lines const& steps = {})
    {
        // The first dump comes before the extra steps, so it shows the window as it opened. Steps
        // that change something need a dump of their own.
        Lines script { "click MainForm.Command2", "dump DateRangeForm" };
        script.insert(script.end(), steps.begin(), steps.end());
        script.push_back("click DateRangeForm.Command2");
        script.push_back("click MainForm.Command3");
        return viewer_tests::run_viewer(m_machine, script);
    }

    MachineFixture m_machine;
};

TEST_F(DateRangeFormTest, ListsTheRunsOfTheReportFileAndChoosesTheOldestAndTheNewest)
{
    // The indexes are text because they are compared with the fields of the log as they were
    // dumped.
    struct Case {
        char const* name;
        Lines report;
        Lines runs;
        char const* start_index;
        char const* stop_index;
    };
    // In the first case "*[fonts]" lies between the Y and Z lines of WIN.INI and so is no run, and
    // neither is the line that starts with "~". The two equal headers stay two entries, which
    // makes three runs with indexes 0 to 2. With a single run, start and stop are both index 0.
    Case const cases[] = {
        { "three runs, with a configuration line that looks like a header",
            { "*01-01-2024 @ 08:00:00", "AC:\\NEW\\", "YC:\\WINDOWS\\WIN.INI", "*[fonts]", "ZC:\\WINDOWS\\WIN.INI",
                "~01-01-2024 @ 17:00:00", "*01-02-2024 @ 08:00:00", "*01-02-2024 @ 08:00:00" },
            { "01-01-2024 @ 08:00:00", "01-02-2024 @ 08:00:00", "01-02-2024 @ 08:00:00" }, "0", "2" },
        { "one run", { "*03-27-2001 @ 08:15:42" }, { "03-27-2001 @ 08:15:42" }, "0", "0" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_machine.write("ORNEX/Report.dat", crlf(c.report));
        auto run = open_and_cancel();
        // Both lists must hold the same runs in file order; only the chosen index differs.
        EXPECT_EQ(dumped_entries(run.log, "DateRangeForm.cmbStart"), c.runs);
        EXPECT_EQ(dumped_entries(run.log, "DateRangeForm.cmbStop"), c.runs);
        EXPECT_EQ(field(run.log, "DateRangeForm.cmbStart", "index"), c.start_index);
        EXPECT_EQ(field(run.log, "DateRangeForm.cmbStop", "index"), c.stop_index);
        EXPECT_EQ(field(run.log, "DateRangeForm.Option2", "value"), "1");
        EXPECT_EQ(field(run.log, "DateRangeForm.Option2", "enabled"), "1");
        EXPECT_EQ(field(run.log, "DateRangeForm.Frame1", "visible"), "1");
        EXPECT_EQ(field(run.log, "DateRangeForm", "caption"), "Select start and stop times for change report");
    }
}

TEST_F(DateRangeFormTest, WithoutRunsOnlyTheChangesSinceTheCurrentStartCanBeChosen)
{
    struct Case {
        char const* name;
        bool report_exists;
        Lines report;
    };
    // Four ways to have no run. In the last one the only line with a star stands inside a Y to Z
    // block, so it must not be taken for a header.
    Case const cases[] = {
        { "no ReportFile", false, {} },
        { "an empty ReportFile", true, {} },
        { "records without a run header", true, { "AC:\\NEW\\", "~01-01-2024 @ 17:00:00" } },
        { "a header only inside a configuration block", true, { "YC:\\config.sys", "*MENU", "ZC:\\config.sys" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The machine is shared by the cases, so the previous case's report has to go before a
        // case without a file can mean anything.
        m_machine.remove("ORNEX/Report.dat");
        if (c.report_exists)
            m_machine.write("ORNEX/Report.dat", crlf(c.report));
        // The previous-runs option cannot be chosen: the script stops with an error there.
        auto run = m_machine.run(
            "ORNEX", { "click MainForm.Command2", "dump DateRangeForm", "click DateRangeForm.Option2" });
        // The click on the disabled option ends the script, so there are no cancel and exit steps
        // after it and the status is not 0. The dump comes before that click, so the log still has
        // the fields checked below.
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(viewer_tests::has_line(run.log, "script error: click DateRangeForm.Option2")) << run.log;
        EXPECT_EQ(field(run.log, "DateRangeForm.Option1", "value"), "1");
        EXPECT_EQ(field(run.log, "DateRangeForm.Option2", "value"), "0");
        EXPECT_EQ(field(run.log, "DateRangeForm.Option2", "enabled"), "0");
        EXPECT_EQ(field(run.log, "DateRangeForm.Frame1", "visible"), "0");
        EXPECT_EQ(field(run.log, "DateRangeForm.cmbStart", "visible"), "0");
        EXPECT_EQ(field(run.log, "DateRangeForm.cmbStop", "items"), "0");
    }
}

TEST_F(DateRangeFormTest, TheOptionsHideAndShowTheRunLists)
{
    // One run is enough to enable Option2 and make it the default, so the lists are visible when
    // the window opens.
    m_machine.write("ORNEX/Report.dat", crlf({ "*01-01-2024 @ 08:00:00" }));
    // The log now holds two dumps of the window, and the values expected are those of the second,
    // after the click.
    auto run = open_and_cancel({ "click DateRangeForm.Option1", "dump DateRangeForm" });
    EXPECT_EQ(field(run.log, "DateRangeForm.Frame1", "visible"), "0");
    EXPECT_EQ(field(run.log, "DateRangeForm.cmbStart", "visible"), "0");
    EXPECT_EQ(field(run.log, "DateRangeForm.cmbStop", "visible"), "0");

    // This is a new run of the viewer, so the window opens with Option2 chosen again. Option1 is
    // clicked first because otherwise the lists would never have been hidden and the second click
    // would prove nothing.
    run = open_and_cancel({ "click DateRangeForm.Option1", "click DateRangeForm.Option2", "dump DateRangeForm" });
    EXPECT_EQ(field(run.log, "DateRangeForm.Frame1", "visible"), "1");
    EXPECT_EQ(field(run.log, "DateRangeForm.cmbStart", "visible"), "1");
    EXPECT_EQ(field(run.log, "DateRangeForm.cmbStop", "visible"), "1");
}

TEST_F(DateRangeFormTest, CancelReturnsToTheMainWindowWithoutAReport)
{
    // The report has a run and a change in it, so a report could have been made; its absence comes
    // from the cancel.
    m_machine.write("ORNEX/Report.dat", crlf({ "*01-01-2024 @ 08:00:00", "AC:\\NEW\\" }));
    // Leaves by the escape key, where open_and_cancel uses the window's button.
    auto run = m_machine.run(
        "ORNEX", { "click MainForm.Command2", "key DateRangeForm esc", "dump MainForm", "click MainForm.Command3" });
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(viewer_tests::has_line(run.log, "unload DateRangeForm"));
    EXPECT_EQ(field(run.log, "MainForm", "visible"), "1");
    // The whole log is searched, so the report window may not turn up at any step, not just at the
    // end.
    EXPECT_EQ(run.log.find("ReportForm"), std::string::npos);
}

TEST_F(DateRangeFormTest, MarkersOfAnotherDayAreDeletedAndTodaysStay)
{
    // Made from the system clock in the marker's own date format, since the viewer compares the
    // marker with the day on which the test runs.
    std::string const today = platform::marker_date(platform::system_clock().now());
    struct Case {
        char const* marker;
        std::string date;
        bool stays;
    };
    // Each marker is tried with an old date and with today's, so a rule applied to only one of the
    // two files would fail.
    Case const cases[] = {
        { "ORNEX/cr.txt", "01-01-2001", false },
        { "ORNEX/cs.txt", "01-01-2001", false },
        { "ORNEX/cr.txt", today, true },
        { "ORNEX/cs.txt", today, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " " + c.date);
        m_machine.write(c.marker, crlf({ c.date }));
        // Opening the window is what triggers the clean-up, and no report is needed for that. The
        // log is not used; only the marker file tells the result.
        open_and_cancel();
        EXPECT_EQ(m_machine.exists(c.marker), c.stays);
        // A marker of today is still there at this point, and would otherwise be present in the
        // next case as well.
        m_machine.remove(c.marker);
    }
}

TEST_F(DateRangeFormTest, AMarkerThatCannotBeReadEndsTheFlowThroughTheTrap)
{
    // An empty file has no line to read a date from, so the read itself fails, unlike a marker
    // whose date is merely old.
    m_machine.write("ORNEX/cr.txt", "");
    // The trap's message comes before any window of the flow.
    auto run = m_machine.run(
        "ORNEX", { "click MainForm.Command2", "answer OK", "dump MainForm", "click MainForm.Command3" });
    EXPECT_EQ(run.status, 0) << run.log;
    auto boxes = viewer_tests::message_boxes(run.log);
    // Asserted, because the next check takes the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ((Lines { boxes[0].text }),
        (Lines { "Input past end of file occurred in Korvane. Reporting Changes has been cancelled to avoid program "
                 "crash." }));
    // The flow stops before its window is loaded, yet the viewer goes on: the main window is
    // visible and the script ends it normally with status 0.
    EXPECT_EQ(run.log.find("DateRangeForm"), std::string::npos);
    EXPECT_EQ(field(run.log, "MainForm", "visible"), "1");
    // The unreadable marker is kept; only one with a readable date of another day is deleted.
    EXPECT_TRUE(m_machine.exists("ORNEX/cr.txt"));
}

} // namespace
