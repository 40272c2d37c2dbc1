// The report of previous runs: the wait while the recorder writes the
// ReportFile, and the span chosen in the date range window, through the
// running viewer and in process.

#include "viewer/previous_runs_report.h"

#include "common/dialog_wait.h"
#include "platform/clock.h"
#include "tests/common/fake_backend.h"
#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"
#include "ui/application.h"
#include "ui/button.h"
#include "viewer/forms/date_range_form.h"

#include <gtest/gtest.h>
#include <sstream>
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

// Three runs with one folder each, so the folders listed show which runs were read. The tests
// choose runs by position: index 0 is ONE, 1 is TWO and 2 is THREE.
Lines const kReport = {
    "*01-01-2024 @ 08:00:00",
    "AC:\\ONE\\",
    "*01-02-2024 @ 08:00:00",
    "AC:\\TWO\\",
    "*01-03-2024 @ 08:00:00",
    "AC:\\THREE\\",
};

// Gives each test its own machine with default settings and kReport in place; a test that needs
// another report or a marker writes it over this before starting the viewer.
class PreviousRunsReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_machine.write_default_settings();
        m_machine.write("ORNEX/Report.dat", crlf(kReport));
    }
    MachineFixture m_machine;
};

// Drives the whole viewer once per case, from the main window through the date range window to the
// list of new folders.
TEST_F(PreviousRunsReportTest, TheChosenRunsFillTheReport)
{
    struct Case {
        char const* name;
        Lines choice;
        Lines folders;
    };
    // Without a selection the span is the first run to the last. Choosing index 1 for both gives
    // TWO and THREE, because the stop is matched only after the start header; a stop before the
    // start likewise runs to the end. With only the stop set to 1, the start stays at 0 and the
    // span is ONE and TWO.
    Case const cases[] = {
        { "the default choice", {}, { "C:\\ONE\\", "C:\\TWO\\", "C:\\THREE\\" } },
        { "the middle run", { "select DateRangeForm.cmbStart 1", "select DateRangeForm.cmbStop 1" },
            { "C:\\TWO\\", "C:\\THREE\\" } },
        { "stop before start", { "select DateRangeForm.cmbStart 1", "select DateRangeForm.cmbStop 0" },
            { "C:\\TWO\\", "C:\\THREE\\" } },
        { "the first run alone", { "select DateRangeForm.cmbStop 1" }, { "C:\\ONE\\", "C:\\TWO\\" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The selections must stand between opening the date range window and its Command1, which
        // accepts the choice and unloads the window. The last click ends the viewer, so that run()
        // returns with a log and a status.
        Lines script { "click MainForm.Command2" };
        script.insert(script.end(), c.choice.begin(), c.choice.end());
        script.insert(script.end(),
            { "click DateRangeForm.Command1", "click ReportForm.Command2", "dump ReportForm",
                "click ReportForm.OkButton", "click MainForm.Command3" });
        auto run = m_machine.run("ORNEX", script);
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(dumped_entries(run.log, "ReportForm.List1"), c.folders);
        EXPECT_TRUE(viewer_tests::has_line(run.log, "unload DateRangeForm"));
    }
}

// With the marker file present, accepting the date range brings up the wait window instead of the
// report. Closing it from the title bar only gives a message, answered by OK in the script, and
// the window has to survive that for the later click on Cancel to find it.
TEST_F(PreviousRunsReportTest, WhileTheRecorderWritesTheUserWaitsOrCancels)
{
    // The marker carries the current date in the form the platform code itself produces, so the
    // test holds on whatever day it runs.
    m_machine.write("ORNEX/cr.txt", crlf({ platform::marker_date(platform::system_clock().now()) }));
    auto run = m_machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "dump WaitWithCancel", "close WaitWithCancel user",
            "answer OK", "dump WaitWithCancel", "click WaitWithCancel.Command1", "dump MainForm",
            "click MainForm.Command3" });
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(field(run.log, "WaitWithCancel", "caption"), "Wait");
    EXPECT_EQ(field(run.log, "WaitWithCancel.Label1", "caption"), "Cannot view the report quite yet.");
    EXPECT_EQ(field(run.log, "WaitWithCancel.Label1", "color"), "#FF0000");
    EXPECT_EQ(field(run.log, "WaitWithCancel.Command1", "caption"), "&Cancel");
    // The close from the title bar is refused; the window stays.
    EXPECT_EQ(message_boxes(run.log),
        (std::vector<LoggedBox> { { "Wrong button", "critical", "ok",
            "If you want to minimize this window, please use the minimize button. If you "
            "want to cancel the report viewing, please click on the Cancel button." } }));
    EXPECT_EQ(field(run.log, "WaitWithCancel", "visible"), "1");
    // Cancel: no report, the main window again, the marker left alone.
    EXPECT_EQ(run.log.find("ReportForm"), std::string::npos);
    EXPECT_TRUE(viewer_tests::has_line(run.log, "unload WaitWithCancel"));
    EXPECT_EQ(field(run.log, "MainForm", "visible"), "1");
    EXPECT_TRUE(m_machine.exists("ORNEX/cr.txt"));
}

// Unlike a close from the title bar, Escape counts as Cancel: no message has to be answered, and
// the main window takes the next click at once.
TEST_F(PreviousRunsReportTest, EscapeCancelsTheWaitToo)
{
    m_machine.write("ORNEX/cr.txt", crlf({ platform::marker_date(platform::system_clock().now()) }));
    auto run = m_machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Command1", "key WaitWithCancel esc",
            "click MainForm.Command3" });
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.log.find("ReportForm"), std::string::npos);
}

// Follows the long lists through each later stage: the counts on the report window, the list on
// show, the printout and the backup candidates. D records are used for the new files so that their
// paths carry no asterisk.
TEST_F(PreviousRunsReportTest, AReportPastSixteenBitsOpensWhole)
{
    // More folders removed and added and more files removed than a 16-bit
    // count holds, and as many new files for the backup list.
    constexpr int kMany = 40000;
    std::string text = "*01-01-2024 @ 08:00:00\r\n";
    for (char code : { 'A', 'B', 'E', 'D' })
        for (int i = 0; i < kMany; ++i)
            text += std::string(1, code) + "C:\\F" + std::to_string(i) + "\r\n";
    m_machine.write("ORNEX/Report.dat", text);
    // Sends the print to a text file on the host, where the test can count its lines.
    m_machine.set_machine_lines({ "printer = file:" + m_machine.host("printout.txt").string() });

    auto run = m_machine.run("ORNEX",
        viewer_tests::report_script({
            "dump ReportForm",
            "click ReportForm.Command3",
            "click ReportForm.PrintButton",
            "answer OK",
            "dump ReportForm",
            "click ReportForm.Command5",
            "click ReportForm.BackupButton",
            "dump BackupForm",
            "click BackupForm.Command2",
        }));
    // Only the start of the log is shown on failure, as the dumps put lists of 40000 entries into
    // it.
    EXPECT_EQ(run.status, 0) << run.log.substr(0, 2000);
    EXPECT_TRUE(message_boxes(run.log).size() == 1) << "only the printer prompt";
    for (char const* count :
        { "ReportForm.DirsRem", "ReportForm.DirsAdded", "ReportForm.FilesRem", "ReportForm.FilesAdded" })
        EXPECT_EQ(field(run.log, count, "caption"), std::to_string(kMany)) << count;
    auto removed = dumped_entries(run.log, "ReportForm.List1");
    ASSERT_EQ(removed.size(), std::size_t(kMany));
    EXPECT_EQ(removed.back(), "C:\\F39999");
    // The printout: the heading, an empty line, every entry.
    auto printed = testing_support::lines_of(m_machine.read("printout.txt"));
    // Index 0 is the heading and 1 the empty line, so the entries fill 2 to 40001 and the form
    // feed stands at 40002. That is why the last entry is found at kMany + 1.
    ASSERT_EQ(printed.size(), kMany + 3u) << "heading, empty line, entries, form feed";
    EXPECT_EQ(printed[kMany + 1], "C:\\F39999");
    auto candidates = dumped_entries(run.log, "BackupForm.List1");
    ASSERT_EQ(candidates.size(), std::size_t(kMany));
    EXPECT_EQ(candidates.front(), "C:\\F0");
    // The order is that of text, not of numbers: F9999 sorts after F39999 because 9 is greater
    // than 3 at the first differing character.
    EXPECT_EQ(candidates.back(), "C:\\F9999") << "in alphabetical order";
}

// The wait in process, on a backend whose events are the test's own.
class RecorderWaitTest : public testing::Test {
protected:
    RecorderWaitTest()
        : m_backend(testing_support::FakeBackend::install())
    {
        // The log stream is a member, already constructed when this body runs. The destructor has
        // to detach it again, or the ui code would be left with a pointer to a destroyed stream.
        ui::set_log_stream(&m_log);
    }
    ~RecorderWaitTest() override { ui::set_log_stream(nullptr); }

    MachineFixture m_machine;
    testing_support::FakeBackend& m_backend;
    std::ostringstream m_log;
    // The path as the viewer sees it; the machine fixture names the same file ORNEX/cr.txt.
    std::string const m_marker = "C:\\ORNEX\\cr.txt";
};

TEST_F(RecorderWaitTest, EndsWhenTheMarkerGoesOrAtCancel)
{
    struct Case {
        char const* name;
        bool remove_marker;
        bool cancel;
        // The expected result of the wait: true to go on to the report, false to give it up.
        bool goes_on;
    };
    Case const cases[] = {
        { "the recorder finishes", true, false, true },
        { "the user cancels", false, true, false },
        { "cancel counts even when the marker went at the same moment", true, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because an earlier one may have removed it and without a
        // marker the wait would return at once.
        m_machine.write("ORNEX/cr.txt", "today\r\n");
        m_backend.events.push_back([] {}); // the window's first repaint: nothing happens yet
        // Runs inside wait_for_recorder, the only time when the window exists to be found. When
        // both flags are set, the marker is gone before the click, and the result must still be
        // that of the cancel.
        m_backend.events.push_back([&] {
            if (c.remove_marker)
                m_machine.remove("ORNEX/cr.txt");
            if (c.cancel)
                static_cast<ui::Button*>(ui::find_form("WaitWithCancel")->find("Command1"))->click();
        });
        EXPECT_EQ(viewer::wait_for_recorder(m_marker), c.goes_on);
        EXPECT_EQ(ui::find_form("WaitWithCancel"), nullptr);
        // An empty queue shows that the wait lasted through the second event and didn't return
        // after the repaint.
        EXPECT_TRUE(m_backend.events.empty());
    }
    // Without a marker there is no wait at all.
    m_machine.remove("ORNEX/cr.txt");
    EXPECT_TRUE(viewer::wait_for_recorder(m_marker));
    auto log = m_log.str();
    std::size_t shown = 0;
    for (auto at = log.find("show WaitWithCancel"); at != std::string::npos;
         at = log.find("show WaitWithCancel", at + 1))
        ++shown;
    // The log gathers all calls of this test: one window for each of the three cases and none for
    // the call without a marker.
    EXPECT_EQ(shown, 3u);
}

// The default span read while the run lists were filled stands only for the
// default choice and an unchanged file.
TEST_F(RecorderWaitTest, TheSpanReadWithTheRunListsServesOnlyTheDefaultChoiceOfAnUnchangedFile)
{
    std::string const path = "C:\\ORNEX\\Report.dat";
    struct Case {
        char const* name;
        int start, stop;
        bool append;
        bool served;
    };
    // With three runs on offer, start 0 and stop 2 are the default choice. The last case keeps
    // that choice, so only the changed file can be the reason for refusing the span.
    Case const cases[] = {
        { "the default choice", 0, 2, false, true },
        { "another start", 1, 2, false, false },
        { "another stop", 0, 1, false, false },
        { "a run added since", 0, 2, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the three runs, which the case with an added run would otherwise leave altered
        // for any case after it.
        m_machine.write("ORNEX/Report.dat", crlf(kReport));
        viewer::DateRangeForm form;
        auto offered = viewer::OfferedRuns::read(path);
        ASSERT_TRUE(offered.ok());
        form.load(offered->runs());
        form.start_choice().set_index(c.start);
        form.stop_choice().set_index(c.stop);
        // The file has to change after the runs were read and before the span is asked for. The
        // choice in the form still counts as the default one, as the form knows only the runs it
        // was loaded with.
        if (c.append)
            m_machine.write("ORNEX/Report.dat", crlf(kReport) + crlf({ "*01-04-2024 @ 08:00:00" }));
        auto span = offered->take_default_span(path, form.default_span_chosen());
        EXPECT_EQ(span.has_value(), c.served);
        if (span) {
            EXPECT_EQ(span->new_folders, (Lines { "C:\\ONE\\", "C:\\TWO\\", "C:\\THREE\\" }));
        }
    }
}

} // namespace
