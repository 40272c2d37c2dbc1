// The script interface as someone else's test sees it: the running viewer,
// steps it cannot take, a used-up script, and a step aimed at a window that
// is not up yet while the viewer works.
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;

// A ReportFile and a SnapshotFile, so that "Report Start Times" shows its window.
void write_runs(MachineFixture const& machine)
{
    machine.write("ORNEX/Report.dat", crlf({ "*03-27-2001 @ 08:15:42", "~03-27-2001 @ 17:00:00" }));
    machine.write("ORNEX/Snapshot.dat", crlf({ "03-28-2001 @ 08:00:00", "***" }));
}

std::string last_line(std::string const& log)
{
    auto lines = log_lines(log);
    return lines.empty() ? std::string() : lines.back();
}

TEST(ViewerScriptInterface, AStepThatCannotBeTakenEndsWithStatus4AndNamesItsLine)
{
    struct Case {
        char const* name;
        bool runs;                       // Report.dat and Snapshot.dat present
        std::vector<std::string> before; // steps that work
        std::string failing;             // the step that cannot be taken
    };
    Case const cases[] = {
        { "unknown verb", false, {}, "press MainForm.Command3" },
        { "no such form", false, {}, "click NoSuchForm.Command1" },
        { "no such control", false, {}, "click MainForm.Command9" },
        { "no default button", false, {}, "key MainForm enter" },
        { "a hidden control", false, { "click MainForm.mnuSetPassword" }, "type PasswordForm.txtPassword2 x" },
        { "a disabled window", true, { "click MainForm.Command1" }, "click MainForm.Command2" },
        { "a read-only text box", false, { "click MainForm.InstructionFunc" }, "type HelpForm.Text1 x" },
        { "an entry out of range", true, { "click MainForm.Command1" }, "select StartDisplay.List1 99" },
        { "a mark in a single-select list", true, { "click MainForm.Command1" }, "mark StartDisplay.List1 0" },
        { "an answer with no message box", false, {}, "answer OK" },
        { "a message box given another step", false, { "click MainForm.Command1" }, "click MainForm.Command3" },
        { "an answer the box does not offer", false, { "click MainForm.Command1" }, "answer Yes" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        machine.write_default_settings();
        if (c.runs)
            write_runs(machine);
        auto script = c.before;
        script.push_back(c.failing);
        // Never reached: the failing step ends the program.
        script.push_back("key MainForm esc");
        auto run = machine.run("ORNEX", script);
        EXPECT_EQ(run.status, 4) << run.log << run.output;
        EXPECT_EQ(last_line(run.log), "script error: " + c.failing) << run.log;
    }
}

TEST(ViewerScriptInterface, AUsedUpScriptEndsWithStatus3WhereverTheViewerWaits)
{
    struct Case {
        char const* name;
        std::vector<std::string> script;
        char const* last_event; // the line before "script ended"
    };
    Case const cases[] = {
        { "at the main window", {}, "show MainForm" },
        { "at a message box", { "click MainForm.Command1" },
            "msgbox title=\"Sorry\" icon=critical buttons=ok text=\"No reports have been generated yet.\"" },
        { "at a dialog", { "click MainForm.mnuSetPassword" }, "show PasswordForm" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        machine.write_default_settings();
        auto run = machine.run("ORNEX", c.script);
        EXPECT_EQ(run.status, 3) << run.log << run.output;
        auto lines = log_lines(run.log);
        ASSERT_GE(lines.size(), 2u) << run.log;
        EXPECT_EQ(lines.back(), "script ended");
        EXPECT_EQ(lines[lines.size() - 2], c.last_event);
    }
}

// The live report lets events run while it compares; the steps for the report
// window wait for it instead of failing while it is not up yet.
TEST(ViewerScriptInterface, AStepForAWindowNotUpYetWaitsWhileTheViewerWorks)
{
    MachineFixture machine;
    // No turn-off times: the recorder makes its snapshot and ends.
    machine.write_settings(testing_support::settings_without_turn_off_times());
    machine.write("WINDOWS/WIN.INI", crlf({ "[windows]" }));
    for (int i = 0; i < 20; ++i)
        machine.write("DATA/F" + std::to_string(i) + "/file.txt", "x");
    auto recorder = machine.run("ORNREC");
    ASSERT_EQ(recorder.status, 0) << recorder.log << recorder.output;
    ASSERT_TRUE(machine.exists("ORNEX/Snapshot.dat"));
    machine.write("DATA/NEW/added.txt", "new");

    auto run = machine.run("ORNEX",
        { "click MainForm.Command2", "click DateRangeForm.Option1", "click DateRangeForm.Command1", "dump ReportForm",
            "click ReportForm.OkButton", "key MainForm esc" });
    EXPECT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_LT(line_index(run.log, "show ReportForm"), line_index(run.log, dump_line(run.log, "ReportForm")));
    EXPECT_TRUE(has_text_field(dump_line(run.log, "ReportForm.DirsAdded"), "caption", "1")) << run.log;
}

} // namespace
