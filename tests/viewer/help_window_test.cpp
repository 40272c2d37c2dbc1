// The instructions and the help window, run through the script interface
// with the instruction file of the repository installed.
#include "tests/viewer/log_reading.h"
#include "viewer/help_section_text.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using testing_support::MachineFixture;
using namespace viewer_tests;

// Drives the viewer with click, key and dump steps on a fresh test machine and judges the help
// window by the log it leaves. Settings must be written before a run, and the instruction file too
// where a test expects its text. The exit status tells how a script ended: 0 when the main window
// was closed, 3 when the steps ran out with the viewer still waiting, 4 when a step could not be
// done. The instruction text is read in binary, so its line ends reach the machine and the
// comparison unchanged.
std::string instruction_file()
{
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/viewer/ORNEX.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpWindow, ShowsTheWholeFileOrTheSectionOfTheButton)
{
    auto const file = instruction_file();
    struct Case {
        char const* name;
        bool password;
        std::vector<std::string> script;
        std::string shown;
    };
    // The password case gets its expected text from the viewer's own help_section_text, so it
    // checks which section the button asks for, not how a section is cut out.
    Case const cases[] = {
        { "Instructions menu", false, { "click MainForm.InstructionFunc" }, file },
        { "Help of the password window", true, { "click PasswordForm.Command3" },
            viewer::help_section_text(
                file, "If more than one person uses the computer and you are using Korvane", "2) Set Autopurge") },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        // The second script starts in PasswordForm, so its settings must hold a password; with the
        // defaults the first script can click in MainForm at once.
        if (c.password)
            write_settings_with_password(machine, "pw", false);
        else
            machine.write_default_settings();
        machine.write("ORNEX/ORNEX.txt", file);
        auto script = c.script;
        // The dump has to come before Esc, because the text can only be read while the window is
        // loaded.
        script.insert(script.end(), { "dump HelpForm", "key HelpForm esc" });
        auto run = machine.run("ORNEX", script);
        EXPECT_EQ(run.status, 3) << run.log << run.output; // the script ends with the viewer still waiting
        EXPECT_TRUE(has_text_field(dump_line(run.log, "HelpForm"), "caption", "Korvane Help"));
        auto text = dump_line(run.log, "HelpForm.Text1");
        EXPECT_TRUE(has_text_field(text, "text", c.shown)) << text.substr(0, 300);
        // Keeps the comparison from passing on nothing: an instruction file that could not be
        // opened reads as an empty string, which would then be both written and expected.
        EXPECT_GT(c.shown.size(), 300u);
        // Esc closes the window; nothing else went away with it.
        EXPECT_TRUE(has_line(run.log, "unload HelpForm"));
        EXPECT_EQ(run.log.find("msgbox"), std::string::npos) << run.log;
    }
}

TEST(HelpWindow, SaysSoWhenTheInstructionFileIsMissing)
{
    MachineFixture machine;
    machine.write_default_settings();
    // No instruction file is written here. Dumping MainForm after the help window's button shows
    // that only the help window closed, and Esc on the main window then ends the run with status
    // 0.
    auto run = machine.run("ORNEX",
        { "click MainForm.InstructionFunc", "dump HelpForm", "click HelpForm.Command1", "dump MainForm",
            "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_text_field(dump_line(run.log, "HelpForm.Text1"), "text",
        "*************  Unable to find instruction file.  *************"));
    EXPECT_EQ(run.log.find("msgbox"), std::string::npos) << run.log;
    EXPECT_TRUE(has_line(run.log, "unload HelpForm"));
}

// The window is not modal: the main window stays usable, and a second
// request replaces the text of the window on show.
TEST(HelpWindow, StaysBesideTheMainWindowAndTakesTheNextRequest)
{
    MachineFixture machine;
    machine.write_default_settings();
    machine.write("ORNEX/ORNEX.txt", "Intro\r\nSecond part\r\n");
    // Three requests: the first loads the window, the second finds it on show, and the third comes
    // after Enter has closed it and must load it again.
    auto run = machine.run("ORNEX",
        { "click MainForm.InstructionFunc", "dump MainForm", "click MainForm.InstructionFunc", "dump HelpForm",
            "key HelpForm enter", "click MainForm.InstructionFunc", "dump HelpForm", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    auto main = dump_line(run.log, "MainForm");
    EXPECT_TRUE(has_field(main, "visible", "1"));
    EXPECT_TRUE(has_field(main, "enabled", "1"));
    EXPECT_TRUE(has_text_field(dump_line(run.log, "HelpForm.Text1"), "text", "Intro\r\nSecond part\r\n"));
    int shows = 0, unloads = 0;
    for (auto const& line : log_lines(run.log)) {
        // A true comparison adds 1. The whole line has to match, so other lines that mention
        // HelpForm are not counted.
        shows += line == "show HelpForm";
        unloads += line == "unload HelpForm";
    }
    EXPECT_EQ(shows, 2); // a request while it is on show does not load a second window
    // The one unload comes from Enter. The third request leaves the window open when the main
    // window closes, and that adds no such line.
    EXPECT_EQ(unloads, 1);
}

TEST(HelpWindow, OnlyTheReportItemsAndBackupWindowsCloseItWhenTheyClose)
{
    struct Case {
        char const* name;
        bool runs;                                    // a report to open
        std::vector<std::string> open_help_and_close; // ends with the window closed
        bool help_closes;
    };
    Case const cases[] = {
        { "automatic purge", false,
            { "click MainForm.mnuSetAutoPurge", "click AutoPurgeForm.Command2", "click AutoPurgeForm.Command3" },
            false },
        { "report items", false,
            { "click MainForm.mnuSearchConfiguration", "click ConfigureSearchForm.Command3",
                "click ConfigureSearchForm.Command2" },
            true },
        { "backup", true,
            { "click MainForm.Command2", "click DateRangeForm.Command1", "click ReportForm.BackupButton",
                "click BackupForm.Command3", "click BackupForm.Command2" },
            true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        machine.write_default_settings();
        machine.write("ORNEX/ORNEX.txt", instruction_file());
        // Only the backup case passes through DateRangeForm and ReportForm, so only it needs a
        // recorded report, here one stamp and one entry.
        if (c.runs)
            machine.write("ORNEX/Report.dat", testing_support::crlf({ "*01-01-2024 @ 08:00:00", "CC:\\NEW\\a.txt" }));
        auto script = c.open_help_and_close;
        script.push_back("dump HelpForm");
        auto run = machine.run("ORNEX", script);
        // Checked first, so that a missing unload line means the window stayed and not that it
        // never opened.
        EXPECT_TRUE(has_line(run.log, "show HelpForm")) << run.log;
        EXPECT_EQ(has_line(run.log, "unload HelpForm"), c.help_closes) << run.log;
        // A dump of a help window that is gone is a step that cannot be done.
        EXPECT_EQ(run.status, c.help_closes ? 4 : 3) << run.log;
    }
}

} // namespace
