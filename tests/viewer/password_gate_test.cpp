// The password gate at start and the change of password from the Options
// menu, run through the script interface.
#include "tests/viewer/log_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::MachineFixture;
using namespace viewer_tests;

// Held as a whole log line, because the gate test counts the lines equal to it; a different title,
// icon or button set fails as surely as different text.
constexpr char kInvalidPassword[]
    = "msgbox title=\"Invalid password!\" icon=none buttons=ok text=\"Invalid password. Please reenter.\"";
// Expected once the two password boxes differ, and searched for as a substring where it must not
// appear at all.
constexpr char kNoMatch[]
    = "msgbox title=\"Error\" icon=critical buttons=ok text=\"The password and repeat password you have "
      "input do nto match. Please reeenter them.\"";

// Runs the start-up gate against the stored password "Open Sesame" and checks two things for each
// script: whether the main window ever appears, and how many refusals came before that.
TEST(PasswordGate, LetsTheRightPasswordInWhateverItsLetterCase)
{
    struct Case {
        char const* name;
        std::vector<std::string> script;
        bool main_shown;
        int invalid_messages;
    };
    // Each refusal opens a message box, so a wrong try is followed by "answer OK" before the
    // script goes on. Typing replaces what the box holds: in the third case "OPEN SESAME" is
    // accepted although "open" was still there.
    Case const cases[] = {
        { "as set", { "type PasswordForm.txtPassword Open Sesame", "click PasswordForm.Command1" }, true, 0 },
        { "other case, Enter", { "type PasswordForm.txtPassword oPEN sESAME", "key PasswordForm enter" }, true, 0 },
        // A wrong password is refused as often as it is typed, and the typed text stays for the next try.
        { "wrong twice, then right",
            { "type PasswordForm.txtPassword open", "click PasswordForm.Command1", "answer OK",
                "click PasswordForm.Command1", "answer OK", "dump PasswordForm",
                "type PasswordForm.txtPassword OPEN SESAME", "click PasswordForm.Command1" },
            true, 2 },
        { "cancel", { "type PasswordForm.txtPassword Open Sesame", "click PasswordForm.Command2" }, false, 0 },
        { "Esc after a wrong try",
            { "type PasswordForm.txtPassword x", "key PasswordForm enter", "answer OK", "key PasswordForm esc" }, false,
            1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        write_settings_with_password(machine, "Open Sesame", false);
        auto script = c.script;
        // Added to every script, so that a run that gets through the gate also ends. Where the
        // gate is cancelled, this step is simply left over.
        script.push_back("key MainForm esc");
        auto run = machine.run("ORNEX", script);
        EXPECT_EQ(run.status, 0) << run.log << run.output;
        EXPECT_TRUE(has_line(run.log, "show PasswordForm"));
        EXPECT_EQ(has_line(run.log, "show MainForm"), c.main_shown) << run.log;
        int invalid = 0;
        // Counts rather than looks for the message, since a second refusal writes the same line
        // again: two clicks on "open" must give 2, not merely at least one.
        for (auto const& line : log_lines(run.log))
            invalid += line == kInvalidPassword;
        EXPECT_EQ(invalid, c.invalid_messages);
        // Only the case with two refusals takes a dump, after the second one and before the right
        // password is typed, so "open" is the text that survived both.
        if (c.invalid_messages == 2) {
            EXPECT_TRUE(has_text_field(dump_line(run.log, "PasswordForm.txtPassword"), "text", "open"));
        }
        if (!c.main_shown) {
            // The viewer ended at the gate: the step for the main window was never taken.
            EXPECT_EQ(run.log.find("script error"), std::string::npos) << run.log;
        }
    }
}

// Covers the window's state before anything is typed, once with the conceal flag off and once with
// it on; the captions must be the same in both.
TEST(PasswordGate, ShowsItsWindowAsLoadedAndMasksTheTypingWhenConcealing)
{
    for (bool conceal : { false, true }) {
        SCOPED_TRACE(conceal);
        MachineFixture machine;
        write_settings_with_password(machine, "pw", conceal);
        // Cancel at the gate ends the viewer, so the script needs no step for the main window.
        auto run = machine.run("ORNEX", { "dump PasswordForm", "click PasswordForm.Command2" });
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(has_text_field(dump_line(run.log, "PasswordForm"), "caption", "Password Input Form"));
        auto label = dump_line(run.log, "PasswordForm.lblPasswordInstructions");
        EXPECT_TRUE(has_text_field(label, "caption", "Input password"));
        EXPECT_TRUE(has_field(label, "color", "#0000FF"));
        auto box = dump_line(run.log, "PasswordForm.chkConcealPassword");
        EXPECT_TRUE(has_text_field(box, "caption", "Conceal password while typing"));
        EXPECT_TRUE(has_field(box, "value", conceal ? "1" : "0"));
        auto typed = dump_line(run.log, "PasswordForm.txtPassword");
        // Compares two truth values, so the mask has to be there when concealing and must not be
        // there otherwise.
        EXPECT_EQ(has_text_field(typed, "mask", "*"), conceal) << typed;
        // The comparison above would also accept a mask of some other character, so this demands
        // that the field is absent altogether.
        if (!conceal) {
            EXPECT_EQ(typed.find(" mask="), std::string::npos) << typed;
        }
        // The gate asks for the password once: no repeat box.
        EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.txtPassword2"), "visible", "0"));
        EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.lblPassword2"), "visible", "0"));
        EXPECT_TRUE(has_text_field(dump_line(run.log, "PasswordForm.Command1"), "caption", "&Ok"));
        EXPECT_TRUE(has_text_field(dump_line(run.log, "PasswordForm.Command3"), "caption", "&Help"));
        EXPECT_TRUE(has_text_field(dump_line(run.log, "PasswordForm.Command2"), "caption", "&Cancel"));
    }
}

// Follows a password from the dialog into the settings file and on to the gate of a second run on
// the same machine.
TEST(SetPassword, TakesANewPasswordThatTheNextStartAsksFor)
{
    MachineFixture machine;
    machine.write_default_settings();
    // No password yet: straight to the new-password window.
    auto run = machine.run("ORNEX",
        { "click MainForm.mnuSetPassword", "dump PasswordForm", "dump MainForm", "type PasswordForm.txtPassword Kiwi",
            "click PasswordForm.Command1", "dump MainForm", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(
        has_text_field(dump_line(run.log, "PasswordForm.lblPasswordInstructions"), "caption", "Input NEW password."));
    EXPECT_TRUE(has_line(run.log, "unload PasswordForm"));
    // MainForm is dumped twice, first with the password window open and then after it closed.
    // dump_line takes the last one, so this says that the main window can be used again.
    EXPECT_TRUE(has_field(dump_line(run.log, "MainForm"), "enabled", "1"));
    EXPECT_EQ(testing_support::lines_of(machine.read("ORNEX/ORNEX.ini")).size(), 14u);
    // Reads the stored record back and tries it both ways. The exact match shows that the letter
    // case typed by the user is kept in the record, even though the viewer's gate ignores it.
    auto stored = common::PasswordRecord::from_line(settings_line(machine, 13));
    EXPECT_TRUE(stored.matches_ignoring_case("KIWI"));
    EXPECT_TRUE(stored.matches_exactly("Kiwi"));
    EXPECT_EQ(settings_line(machine, 13).find("Kiwi"), std::string::npos) << "stored in the clear";

    // Typed in small letters on purpose: the new run has only the file to go by, and "kiwi" must
    // still open a gate set with "Kiwi".
    auto next = machine.run(
        "ORNEX", { "type PasswordForm.txtPassword kiwi", "click PasswordForm.Command1", "key MainForm esc" });
    EXPECT_EQ(next.status, 0) << next.log;
    EXPECT_TRUE(has_line(next.log, "show MainForm"));
}

// With the conceal flag on, the typing cannot be read on the screen, so the new password has to be
// entered in two boxes that agree.
TEST(SetPassword, WhileConcealingTakesThePasswordTwice)
{
    MachineFixture machine;
    write_settings_with_password(machine, "old", true);
    // The old password is asked for twice, at start and again by Set Password. Then "New One"
    // against "new two" is refused, and only the repeat box is typed again. "NEW ONE" is accepted
    // there, so the two boxes are compared without regard to letter case.
    auto run = machine.run("ORNEX",
        { "type PasswordForm.txtPassword OLD", "click PasswordForm.Command1", "click MainForm.mnuSetPassword",
            "type PasswordForm.txtPassword old", "click PasswordForm.Command1", "dump PasswordForm",
            "type PasswordForm.txtPassword New One", "type PasswordForm.txtPassword2 new two",
            "click PasswordForm.Command1", "answer OK", "type PasswordForm.txtPassword2 NEW ONE",
            "click PasswordForm.Command1", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    // The dump was taken after the second gate was passed, so these fields describe the
    // new-password window and not the gate, which has no repeat box.
    EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.txtPassword2"), "visible", "1"));
    EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.lblPassword2"), "visible", "1"));
    EXPECT_TRUE(has_line(run.log, kNoMatch)) << run.log;
    // The spelling of the first box is what gets stored, not that of the repeat box, which ended
    // as "NEW ONE".
    auto stored = common::PasswordRecord::from_line(settings_line(machine, 13));
    EXPECT_TRUE(stored.matches_exactly("New One"));
    EXPECT_EQ(settings_line(machine, 14), "-1 ");
}

TEST(SetPassword, WithoutConcealingTakesOneBoxAndAnEmptyPasswordRemovesTheGate)
{
    MachineFixture machine;
    write_settings_with_password(machine, "old", false);
    // Nothing is typed between the dump and the last click on Command1. The new-password window
    // therefore has to start empty, without the "old" just typed at the gate, and accepting it
    // empty is what removes the password.
    auto run = machine.run("ORNEX",
        { "type PasswordForm.txtPassword old", "click PasswordForm.Command1", "click MainForm.mnuSetPassword",
            "type PasswordForm.txtPassword old", "click PasswordForm.Command1", "dump PasswordForm",
            "click PasswordForm.Command1", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.txtPassword2"), "visible", "0"));
    // An empty string means that the line is there with nothing in it; a file that had become too
    // short would give "<missing>" instead. The conceal flag after it thus keeps its place.
    EXPECT_EQ(settings_line(machine, 13), "");
    EXPECT_EQ(settings_line(machine, 14), " 0 ");

    // The only step goes to the main window, so the run can succeed only if no gate stands in
    // front of it.
    auto next = machine.run("ORNEX", { "key MainForm esc" });
    EXPECT_EQ(next.status, 0) << next.log;
    EXPECT_FALSE(has_line(next.log, "show PasswordForm"));
}

// Cancelling is tried at both windows that Set Password opens in turn, first at the gate and then
// at the new-password window with text already typed.
TEST(SetPassword, CancellingLeavesThePasswordAndTheMainWindowAsTheyWere)
{
    struct Case {
        char const* name;
        std::vector<std::string> steps;
    };
    Case const cases[] = {
        { "cancel at the gate", { "click MainForm.mnuSetPassword", "click PasswordForm.Command2" } },
        { "cancel the new password",
            { "click MainForm.mnuSetPassword", "type PasswordForm.txtPassword pw", "click PasswordForm.Command1",
                "type PasswordForm.txtPassword other", "key PasswordForm esc" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        write_settings_with_password(machine, "pw", false);
        auto before = machine.read("ORNEX/ORNEX.ini");
        // The start-up gate has to be passed before the steps of the case can reach the menu; "PW"
        // is enough for it, as letter case does not count.
        std::vector<std::string> script = { "type PasswordForm.txtPassword PW", "click PasswordForm.Command1" };
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        script.insert(script.end(), { "dump MainForm", "key MainForm esc" });
        auto run = machine.run("ORNEX", script);
        ASSERT_EQ(run.status, 0) << run.log << run.output;
        // Set Password may have disabled or hidden the main window while its own was open, so the
        // dump is taken after the cancel.
        auto main = dump_line(run.log, "MainForm");
        EXPECT_TRUE(has_field(main, "visible", "1"));
        EXPECT_TRUE(has_field(main, "enabled", "1"));
        // Compares the whole file, so neither the password record nor the conceal flag nor any
        // other setting may have changed.
        EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), before);
    }
}

// The conceal box changes the setting in memory at once, even when the
// window is cancelled; the file keeps it until a dialog saves the settings.
TEST(SetPassword, TheConcealBoxTakesEffectEvenWhenCancelled)
{
    MachineFixture machine;
    write_settings_with_password(machine, "pw", true);
    auto before = machine.read("ORNEX/ORNEX.ini");
    // Set Password is opened twice after the start-up gate. The first time the conceal box is
    // clicked off and the window cancelled; the second time the gate is passed and "pw2" is saved.
    // The same run has to do both, since the changed flag lives only in memory until that save.
    auto run = machine.run("ORNEX",
        { "type PasswordForm.txtPassword pw", "click PasswordForm.Command1", "click MainForm.mnuSetPassword",
            "click PasswordForm.chkConcealPassword", "click PasswordForm.Command2", "click MainForm.mnuSetPassword",
            "dump PasswordForm", "type PasswordForm.txtPassword pw", "click PasswordForm.Command1", "dump PasswordForm",
            "type PasswordForm.txtPassword pw2", "click PasswordForm.Command1", "key MainForm esc" });
    ASSERT_EQ(run.status, 0) << run.log << run.output;
    // The second gate starts unchecked and unmasked; so does the new-password window, without a repeat box.
    EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.chkConcealPassword"), "value", "0"));
    // dump_line reads the later of the two dumps, so these checks describe the new-password
    // window.
    EXPECT_EQ(dump_line(run.log, "PasswordForm.txtPassword").find(" mask="), std::string::npos);
    EXPECT_TRUE(has_field(dump_line(run.log, "PasswordForm.txtPassword2"), "visible", "0"));
    // The repeat box was never filled in; had the viewer still compared it with "pw2", this
    // message would be in the log.
    EXPECT_EQ(run.log.find(kNoMatch), std::string::npos);
    EXPECT_NE(machine.read("ORNEX/ORNEX.ini"), before);
    // The flag started as "-1 ", and the only click on the conceal box came before the cancel.
    // Finding " 0 " here shows that saving the password wrote the changed flag along with it.
    EXPECT_EQ(settings_line(machine, 14), " 0 ");
    EXPECT_TRUE(common::PasswordRecord::from_line(settings_line(machine, 13)).matches_exactly("pw2"));
}

} // namespace

namespace {

// The report window leaves its last action code behind; its "new files"
// list is code 5, the code of a cancelled gate. Set Password must still work.
TEST(SetPassword, WorksAfterTheReportWindowShowedItsNewFiles)
{
    // Without a password Set Password goes straight to the new-password window; with one it has to
    // pass its own gate first. The leftover code must disturb neither path.
    for (bool with_password : { false, true }) {
        SCOPED_TRACE(with_password);
        MachineFixture machine;
        if (with_password)
            write_settings_with_password(machine, "pw", false);
        else
            machine.write_default_settings();
        machine.write("ORNEX/Report.dat",
            testing_support::crlf({ "*03-27-2001 @ 08:15:42", "AC:\\NEWAPP\\", "CC:\\NEWAPP\\A.EXE" }));
        std::vector<std::string> script;
        if (with_password)
            script = { "type PasswordForm.txtPassword pw", "click PasswordForm.Command1" };
        // OkButton follows Command5 directly, with no other list opened in between that could
        // replace the code it leaves. The report window is closed before the menu is used.
        script.insert(script.end(),
            { "click MainForm.Command2", "click DateRangeForm.Command1", "click ReportForm.Command5",
                "click ReportForm.OkButton", "click MainForm.mnuSetPassword" });
        // This is the second gate, the one Set Password opens; the password typed at start does
        // not stand in for it.
        if (with_password)
            script.insert(script.end(), { "type PasswordForm.txtPassword pw", "click PasswordForm.Command1" });
        script.insert(script.end(),
            { "dump PasswordForm", "type PasswordForm.txtPassword fresh", "click PasswordForm.Command1",
                "key MainForm esc" });
        auto run = machine.run("ORNEX", script);
        ASSERT_EQ(run.status, 0) << run.log << run.output;
        // Reaching this caption shows that Set Password went on to its second window instead of
        // taking the leftover code for a cancel.
        EXPECT_TRUE(has_text_field(
            dump_line(run.log, "PasswordForm.lblPasswordInstructions"), "caption", "Input NEW password."));
        // The window showing up is not enough: the new password must also be accepted and reach
        // the file.
        EXPECT_TRUE(common::PasswordRecord::from_line(settings_line(machine, 13)).matches_exactly("fresh"));
    }
}

} // namespace
