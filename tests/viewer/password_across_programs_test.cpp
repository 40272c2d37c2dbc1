// The password as the settings file carries it from one program and one run
// to the next: set through the viewer, kept by every later save, asked for
// by the viewer ignoring case and by the uninstaller exactly.
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::MachineFixture;
using namespace viewer_tests;

std::vector<std::string> const kTwelveLines
    = { "c", " 0 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", " 0 ", "-1 " };

TEST(PasswordAcrossPrograms, APasswordWithBlanksCommaAndQuoteSurvivesEverySave)
{
    // Leading blanks, a comma and a double quote: line 13 is read back whole.
    std::string const password = "  a,\"b";
    std::string const other_case = "  A,\"B";
    MachineFixture machine;
    machine.write_settings(kTwelveLines);
    machine.write("WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe", "recorder");

    auto set = machine.run("ORNEX",
        { "click MainForm.mnuSetPassword", "type PasswordForm.txtPassword " + password, "click PasswordForm.Command1",
            "key MainForm esc" });
    ASSERT_EQ(set.status, 0) << set.log << set.output;
    auto lines = testing_support::lines_of(machine.read("ORNEX/ORNEX.ini"));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[13], " 0 ");
    std::string const record = lines[12];
    EXPECT_FALSE(record.empty());
    EXPECT_EQ(record.find("a,\"b"), std::string::npos) << "stored in the clear";

    // Two saves in one run, by two other dialogs, store the same record.
    auto saves = machine.run("ORNEX",
        { "type PasswordForm.txtPassword " + other_case, "click PasswordForm.Command1",
            "click MainForm.mnuSearchConfiguration", "click ConfigureSearchForm.Command1",
            "click MainForm.mnuSetAutoPurge", "click AutoPurgeForm.Command1", "key MainForm esc" });
    ASSERT_EQ(saves.status, 0) << saves.log << saves.output;
    EXPECT_EQ(settings_line(machine, 13), record);
    EXPECT_EQ(testing_support::lines_of(machine.read("ORNEX/ORNEX.ini")).size(), 14u);

    // Without its leading blanks it is another password.
    auto gate = machine.run("ORNEX",
        { "type PasswordForm.txtPassword a,\"b", "click PasswordForm.Command1", "answer OK",
            "type PasswordForm.txtPassword " + password, "click PasswordForm.Command1", "key MainForm esc" });
    EXPECT_EQ(gate.status, 0) << gate.log;
    EXPECT_TRUE(has_line(gate.log,
        "msgbox title=\"Invalid password!\" icon=none buttons=ok text=\"Invalid password. Please reenter.\""));
    EXPECT_TRUE(has_line(gate.log, "show MainForm"));

    // The uninstaller counts letter case.
    auto uninstall = machine.run("ORNUNI",
        { "answer Yes", "type PasswordForm.txtPassword " + other_case, "click PasswordForm.Command1", "answer OK",
            "type PasswordForm.txtPassword " + password, "click PasswordForm.Command1",
            "answer OK" /* no Korvane.lnk on this machine */ });
    EXPECT_EQ(uninstall.status, 0) << uninstall.log;
    EXPECT_TRUE(
        has_line(uninstall.log, "msgbox title=\"No good\" icon=critical buttons=ok text=\"Invalid password!\""));
    EXPECT_FALSE(machine.exists("WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe"));
    EXPECT_FALSE(machine.exists("ORNEX"));
}

TEST(PasswordAcrossPrograms, AStoredPasswordThatCannotBeReadIsDeletedWithAWarning)
{
    MachineFixture machine;
    auto lines = kTwelveLines;
    lines.push_back(std::string(common::kPasswordRecordTag) + "not a record");
    lines.push_back("-1 ");
    machine.write_settings(lines);

    auto run = machine.run("ORNEX",
        { "answer OK", "click MainForm.mnuSetPassword", "dump PasswordForm", "click PasswordForm.Command1",
            "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_line(run.log,
        "msgbox title=\"Warning\" icon=none buttons=ok text=\"There is a problem with the password. "
        "Password has been deleted. Please use another password.\""));
    // No gate at start nor before the new password; the concealing stays.
    EXPECT_LT(line_index(run.log, "show MainForm"), line_index(run.log, "show PasswordForm"));
    EXPECT_TRUE(
        has_text_field(dump_line(run.log, "PasswordForm.lblPasswordInstructions"), "caption", "Input NEW password."));
    EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.chkConcealPassword"), "value", "1"));
    EXPECT_EQ(settings_line(machine, 13), "");
    EXPECT_EQ(settings_line(machine, 14), "-1 ");
}

} // namespace
