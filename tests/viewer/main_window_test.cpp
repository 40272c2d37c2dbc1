// The viewer's start-up, its main window and how it ends, run through the
// script interface.
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>

namespace {

using testing_support::MachineFixture;
using namespace viewer_tests;

// Fixes the first screen of a viewer without a password: no gate, then the position, captions and
// order of the controls as one dump reports them.
TEST(ViewerStart, ShowsTheMainWindowWithItsButtonsAndMenus)
{
    MachineFixture machine;
    machine.write_default_settings();
    // The dump has to come before Esc, because that key ends the viewer and leaves no window to
    // dump.
    auto run = machine.run("ORNEX", { "dump MainForm", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_line(run.log, "show MainForm"));
    EXPECT_FALSE(has_line(run.log, "show PasswordForm"));

    auto form = dump_line(run.log, "MainForm");
    EXPECT_TRUE(has_text_field(form, "caption", "Korvane"));
    EXPECT_TRUE(has_field(form, "visible", "1"));
    // Centred on the 15360 by 11520 twips screen.
    int width = 0, height = 0, left = -1, top = -1;
    // Reads four numbers out of the form's dump line. The first pair fixes the element type, so
    // the others can be plain braces.
    for (auto const& [key, out] :
        { std::pair { "width", &width }, { "height", &height }, { "left", &left }, { "top", &top } }) {
        auto at = form.find(std::string(" ") + key + "=");
        // Stops the test when a key is missing, since the offset computed next would wrap around
        // from npos and read the wrong text.
        ASSERT_NE(at, std::string::npos) << key;
        *out = std::stoi(form.substr(at + std::string(key).size() + 2));
    }
    // Half of the space left over, in whole twips: a form 4800 wide would have to stand at (15360
    // - 4800) / 2 = 5280.
    EXPECT_EQ(left, (15360 - width) / 2);
    EXPECT_EQ(top, (11520 - height) / 2);

    struct Expected {
        char const* control;
        char const* kind;
        char const* caption;
    };
    // Captions are compared with their ampersands, so a moved access letter fails just as a
    // changed word does.
    Expected const controls[] = {
        { "MainForm.Command2", "button", "Report &Changes" },
        { "MainForm.Command1", "button", "Report &Start Times" },
        { "MainForm.Command3", "button", "E&xit" },
        { "MainForm.FileTop", "menu", "&Files" },
        { "MainForm.Dummy2A", "menu", "-" },
        { "MainForm.mnuPurgeChanges", "menu", "&Purge Old Change Records" },
        { "MainForm.Dummy1A", "menu", "-" },
        { "MainForm.ExitFunc", "menu", "E&xit" },
        { "MainForm.mnuOptions", "menu", "&Options" },
        { "MainForm.mnuSearchConfiguration", "menu", "Set Report &Items" },
        { "MainForm.mnuSetPassword", "menu", "Set &Password" },
        { "MainForm.mnuSetAutoPurge", "menu", "Set &AutoPurge" },
        { "MainForm.HelpTop", "menu", "&Help" },
        { "MainForm.InstructionFunc", "menu", "&Instructions" },
        { "MainForm.AboutFunc", "menu", "&About" },
    };
    for (auto const& c : controls) {
        SCOPED_TRACE(c.control);
        // A control that was not dumped gives an empty line, which holds no field, so both checks
        // below fail for it.
        auto line = dump_line(run.log, c.control);
        EXPECT_TRUE(has_field(line, "kind", c.kind)) << line;
        EXPECT_TRUE(has_text_field(line, "caption", c.caption)) << line;
    }
    EXPECT_TRUE(has_text_field(dump_line(run.log, "MainForm.InstructionFunc"), "shortcut", "F1"));
    // The buttons stand from top to bottom: Report Changes, Report Start Times, Exit.
    auto top_of = [&](char const* name) {
        // Needs the control to have been dumped with a top field; the 5 skips the characters of "
        // top=", and stoi stops at the blank after the number.
        auto line = dump_line(run.log, name);
        return std::stoi(line.substr(line.find(" top=") + 5));
    };
    EXPECT_LT(top_of("MainForm.Command2"), top_of("MainForm.Command1"));
    EXPECT_LT(top_of("MainForm.Command1"), top_of("MainForm.Command3"));
}

// Leaving by key, button, menu or a close from either source must end the run with status 0,
// without a question and without touching the settings.
TEST(ViewerStart, EndsAtOnceWhicheverWayTheUserLeaves)
{
    for (auto const* leave : { "key MainForm esc", "click MainForm.Command3", "click MainForm.ExitFunc",
             "close MainForm user", "close MainForm windows" }) {
        SCOPED_TRACE(leave);
        // A new machine for each way of leaving, so no way starts from what the previous one left
        // on disk.
        MachineFixture machine;
        machine.write_default_settings();
        auto before = machine.read("ORNEX/ORNEX.ini");
        // A step after the ending would be an error if the viewer were still running.
        auto run = machine.run("ORNEX", { leave, "dump MainForm" });
        EXPECT_EQ(run.status, 0) << run.log << run.output;
        // Had the dump step run, the log would hold a line for MainForm; the empty result shows
        // that the script was cut off before it.
        EXPECT_EQ(dump_line(run.log, "MainForm"), "");
        EXPECT_EQ(run.log.find("msgbox"), std::string::npos) << run.log;
        // Nothing is saved at the end.
        EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), before);
    }
}

TEST(ViewerStart, EndsWithItsMessageWithoutASettingsFile)
{
    // No settings are written here, and that absence is the condition under test.
    MachineFixture machine;
    // A step after the message would be an error if the viewer went on.
    auto run = machine.run("ORNEX", { "answer OK", "dump MainForm" });
    EXPECT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_line(run.log,
        "msgbox title=\"ATTENTION\" icon=critical buttons=ok "
        "text=\"Configuration file for Korvane is missing. Unable to monitor system.\""))
        << run.log;
    EXPECT_FALSE(has_line(run.log, "show MainForm"));
    // The viewer must not make up for the missing file by writing one of its own.
    EXPECT_FALSE(machine.exists("ORNEX/ORNEX.ini"));
}

TEST(AboutBox, HidesTheMainWindowUntilOk)
{
    MachineFixture machine;
    machine.write_default_settings();
    // The first dump is taken while the About box is still open, the second after Ok has unloaded
    // it, so each reads the window as it stands at that moment.
    auto run = machine.run("ORNEX",
        { "click MainForm.AboutFunc", "dump AboutBox", "click AboutBox.Command1", "dump MainForm",
            "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(has_text_field(dump_line(run.log, "AboutBox"), "caption", "About Korvane"));
    auto name = dump_line(run.log, "AboutBox.Label1");
    EXPECT_TRUE(has_text_field(name, "caption", "Korvane"));
    EXPECT_TRUE(has_field(name, "color", "#0000FF"));
    auto version = dump_line(run.log, "AboutBox.Label2");
    EXPECT_TRUE(has_text_field(version, "caption", "Version 1.2"));
    EXPECT_TRUE(has_field(version, "color", "#FF0000"));
    EXPECT_TRUE(has_text_field(dump_line(run.log, "AboutBox.Command1"), "caption", "&Ok"));

    int shown = line_index(run.log, "show AboutBox");
    int hidden = line_index(run.log, "hide MainForm");
    int back = line_index(run.log, "unload AboutBox");
    // This has to be an ASSERT with a lower bound: line_index gives -1 for a missing line, and the
    // next comparison would then hold for any hide line found. With shown known to be real, a
    // missing hide or unload line fails by itself.
    ASSERT_GE(shown, 0);
    EXPECT_GT(hidden, shown);
    EXPECT_GT(back, hidden);
    // The log order proves only that the box went away; this reads the dump taken after Ok to show
    // that the main window came back.
    EXPECT_TRUE(has_field(dump_line(run.log, "MainForm"), "visible", "1"));
}

} // namespace
