// The report item dialog: which drives it offers, how MonitoredDrives is read
// and rebuilt, and what OK and Cancel do to the settings file.

#include "tests/support/machine_fixture.h"
#include "tests/viewer/log_reading.h"
#include "viewer/help_section_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using testing_support::crlf;
using testing_support::MachineFixture;
using namespace viewer_tests;
namespace fs = std::filesystem;

namespace {

// Line 1 MonitoredDrives, 2 AutoPurgeDays, 3-10 the report items, 11 turn-off
// times, 12 temporary files, 13 password, 14 conceal.
std::vector<std::string> settings_with(std::string drives, std::vector<std::string> flags)
{
    // The position of a line is its only key, so "flags" must hold exactly ten entries; with fewer
    // or more, the password and conceal lines would land in the wrong place.
    std::vector<std::string> lines { std::move(drives), " 0 " };
    lines.insert(lines.end(), flags.begin(), flags.end());
    lines.insert(lines.end(), { "", " 0 " });
    return lines;
}

// On is written "-1 " and off " 0 ": the first character is the place of the sign and a blank
// follows the number. Files are compared as text, so these blanks count.
std::vector<std::string> const kAllOn(10, "-1 ");

// Drives A and B (never offered), C, D with a label, E a CD (read-only),
// F removable, G write-protected.
class ReportItemsTest : public ::testing::Test {
protected:
    // Sets up drives only. Each test writes its own settings file before its first run. C is not
    // added here, yet the tests find it offered, so the machine has it from the start.
    void SetUp() override
    {
        // A and B are removable and writable just like F, which is offered. Their absence from the
        // dialog therefore comes from their letters and not from their type.
        machine.add_drive('a', { "type = removable" });
        machine.add_drive('b', { "type = removable" });
        machine.add_drive('d', { "type = fixed", "label = DATA" });
        machine.add_drive('e', { "type = cdrom" });
        machine.add_drive('f', { "type = removable" });
        // The same type as F but write-protected, so only the failing write can keep G out of the
        // list.
        machine.add_drive('g', { "type = removable", "readonly = yes" });
    }

    // The dump follows directly on the opening click, so it shows the boxes as the dialog set them
    // up, before the steps change anything.
    testing_support::ProgramRun run(std::vector<std::string> steps)
    {
        std::vector<std::string> script { "click MainForm.mnuSearchConfiguration", "dump ConfigureSearchForm" };
        script.insert(script.end(), steps.begin(), steps.end());
        script.push_back("click MainForm.Command3");
        return machine.run("ORNEX", script);
    }

    std::vector<std::string> settings_lines() const
    {
        return testing_support::lines_of(machine.read("ORNEX/ORNEX.ini"));
    }

    MachineFixture machine;
};

} // namespace

TEST_F(ReportItemsTest, OffersCAndTheWritableDrivesAndStoresTheChoiceInLowerCase)
{
    machine.write_settings(settings_with("CD", kAllOn));
    auto result = run({ "click ConfigureSearchForm.Command1" });
    ASSERT_EQ(result.status, 0) << result.log;

    struct Box {
        char const* name;
        char const* caption;
        char const* value;
        char const* top;
    };
    // Boxes are numbered without gaps over the offered drives, so index 2 is F, not E. Each box
    // sits 280 below the one before: 3360, 3640, 3920. A label is added to the caption in
    // brackets.
    for (auto [name, caption, value, top] : { Box { "DriveCheckBox(0)", "c:", "1", "3360" },
             Box { "DriveCheckBox(1)", "d: [DATA]", "1", "3640" }, Box { "DriveCheckBox(2)", "f:", "0", "3920" } }) {
        SCOPED_TRACE(name);
        auto line = dump_line(result.log, std::string("ConfigureSearchForm.") + name);
        // Stops with the whole log if the box is missing, since the field checks below would say
        // little about the cause.
        ASSERT_FALSE(line.empty()) << result.log;
        EXPECT_EQ(log_field(line, "caption"), caption);
        EXPECT_EQ(log_field(line, "value"), value);
        EXPECT_EQ(log_field(line, "top"), top);
        EXPECT_EQ(log_field(line, "visible"), "1");
    }
    // A fourth box would mean that E or G had been offered.
    EXPECT_TRUE(dump_line(result.log, "ConfigureSearchForm.DriveCheckBox(3)").empty());
    // The window ends three box heights below the last box.
    EXPECT_EQ(log_field(dump_line(result.log, "ConfigureSearchForm"), "height"), "4685");
    EXPECT_EQ(
        log_field(dump_line(result.log, "ConfigureSearchForm"), "caption"), "Configure change information to monitor");

    EXPECT_EQ(settings_lines(), settings_with("cd", kAllOn));
    // Offering a drive must leave no file of this name at its root.
    for (char letter : { 'd', 'f' })
        EXPECT_FALSE(fs::exists(machine.drive_root(letter) / "zxcvb.jnk"));
}

TEST_F(ReportItemsTest, OkTakesEveryBox)
{
    // "before" and "after" are whole settings files, so a change to a line that the clicks did not
    // concern also fails the case.
    struct Case {
        char const* name;
        std::vector<std::string> before;
        std::vector<std::string> clicks;
        std::vector<std::string> after;
    };
    // On and off alternate, so a box tied to its neighbour's line would show the wrong state and
    // be stored wrongly.
    std::vector<std::string> const mixed { "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 " };
    // A click toggles a box. From "cd", clicking boxes 1 and 2 takes D away and adds F, giving
    // "cf". In the item case the clicks flip flags 1, 2, 9 and 10 and the six between them stay.
    // From "cdeg", E and G have no box, and as the line is rebuilt from boxes alone, OK without
    // any click leaves "cd".
    std::vector<Case> const cases {
        { "no drive checked stores an empty line 1", settings_with("c", kAllOn),
            { "click ConfigureSearchForm.DriveCheckBox(0)" }, settings_with("", kAllOn) },
        { "drive boxes added and removed", settings_with("cd", kAllOn),
            { "click ConfigureSearchForm.DriveCheckBox(1)", "click ConfigureSearchForm.DriveCheckBox(2)" },
            settings_with("cf", kAllOn) },
        { "the item boxes show the settings and are taken back", settings_with("c", mixed),
            { "click ConfigureSearchForm.Check1", "click ConfigureSearchForm.Check2",
                "click ConfigureSearchForm.chkTurnOff", "click ConfigureSearchForm.chkIgnoreTemp" },
            settings_with("c", { " 0 ", "-1 ", "-1 ", " 0 ", "-1 ", " 0 ", "-1 ", " 0 ", " 0 ", "-1 " }) },
        { "a monitored drive that is not offered drops out", settings_with("cdeg", kAllOn), {},
            settings_with("cd", kAllOn) },
    };
    // The drives stay the same for all cases; only the settings file is replaced.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        machine.write_settings(c.before);
        auto steps = c.clicks;
        steps.push_back("click ConfigureSearchForm.Command1");
        auto result = run(steps);
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(settings_lines(), c.after);
    }
}

TEST_F(ReportItemsTest, CancelLeavesTheSettingsFileByteForByte)
{
    // Written as no viewer writes it: LF endings, upper-case drives.
    std::string const bytes = "CDF\n7\n-1\n0\n-1\n0\n-1\n0\n-1\n0\n-1\n0\n\n0\n";
    // A rewrite would show at once, because the viewer stores drives in lower case and pads its
    // numbers with blanks, unlike this text.
    machine.write("ORNEX/ORNEX.ini", bytes);
    // Two boxes are changed before Command2, so there are pending changes that Cancel has to drop.
    auto result = run({ "click ConfigureSearchForm.DriveCheckBox(0)", "click ConfigureSearchForm.Check3",
        "click ConfigureSearchForm.Command2" });
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), bytes);
    // The upper-case text still checked the boxes of C, D and F.
    for (auto box : { "DriveCheckBox(0)", "DriveCheckBox(1)", "DriveCheckBox(2)" })
        EXPECT_EQ(log_field(dump_line(result.log, std::string("ConfigureSearchForm.") + box), "value"), "1") << box;
    EXPECT_TRUE(has_line(result.log, "show MainForm"));
}

// G in the fixture above is left out for being read-only, but C is offered under the same
// condition. D is here to give a second box, so that the window height is a calculated one.
TEST(ReportItemsDriveC, OfferedEvenWhenItCannotBeWritten)
{
    MachineFixture machine;
    machine.write_settings(settings_with("c", kAllOn));
    machine.add_drive('c', { "readonly = yes" });
    machine.add_drive('d', { "type = fixed" });
    auto result = machine.run("ORNEX",
        { "click MainForm.mnuSearchConfiguration", "dump ConfigureSearchForm", "click ConfigureSearchForm.Command2",
            "click MainForm.Command3" });
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(log_field(dump_line(result.log, "ConfigureSearchForm.DriveCheckBox(0)"), "caption"), "c:");
    EXPECT_EQ(log_field(dump_line(result.log, "ConfigureSearchForm.DriveCheckBox(1)"), "caption"), "d:");
    // With C alone the window would keep its design height.
    EXPECT_EQ(log_field(dump_line(result.log, "ConfigureSearchForm"), "height"), "4405");
}

// The Help buttons of the settings dialogs show their sections of the
// instruction file, and the dialogs stay open.
TEST(SettingsDialogHelp, ShowsTheSectionOfTheDialog)
{
    // Opened in binary mode so that the line endings reach the test machine and the comparison
    // unchanged.
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/viewer/ORNEX.txt", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string const file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The button names must be given for each dialog because they are swapped: Command3 is Help in
    // one and Cancel in the other.
    struct Case {
        char const* menu;
        char const* form;
        char const* help;
        char const* cancel;
        char const* start;
        char const* end;
        bool help_goes; // the dialog's unloading takes the help window with it
    };
    for (auto const& c : {
             Case { "mnuSearchConfiguration", "ConfigureSearchForm", "Command3", "Command2",
                 "This configuration screen has various check boxes that", "Additional configurations", true },
             Case { "mnuSetAutoPurge", "AutoPurgeForm", "Command2", "Command3",
                 "The Korvane Recorder program keeps adding reports of changes", "Manual purging", false },
         }) {
        SCOPED_TRACE(c.form);
        MachineFixture machine;
        machine.write_default_settings();
        machine.write("ORNEX/ORNEX.txt", file);
        std::string form = c.form;
        // HelpForm is dumped before the dialog is cancelled, since closing ConfigureSearchForm
        // also unloads the help window. That the cancel click still works shows the dialog stayed
        // open behind the help.
        auto result = machine.run("ORNEX",
            { std::string("click MainForm.") + c.menu, "click " + form + "." + c.help, "dump HelpForm",
                "click " + form + "." + c.cancel, "click MainForm.Command3" });
        ASSERT_EQ(result.status, 0) << result.log;
        // The expected text is cut by the viewer's own function, so this test checks which section
        // a dialog asks for, not how sections are cut.
        auto shown = viewer::help_section_text(file, c.start, c.end);
        // Without a minimum length, an empty section matching an empty help window would pass.
        EXPECT_GT(shown.size(), 200u);
        EXPECT_TRUE(has_text_field(dump_line(result.log, "HelpForm.Text1"), "text", shown));
        EXPECT_EQ(has_line(result.log, "unload HelpForm"), c.help_goes);
    }
}
