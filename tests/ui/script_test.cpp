/*
 * Tests the script language that drives the user interface without a user, from text to effect.
 * The parser turns each line into a step, and the backend then runs the steps on live forms, one
 * per event pump or as the answer to a message box. What happens to a step that cannot run yet
 * depends on who is waiting: it is held while the program works, and a wait for the user makes it
 * an error or ends the program. Most checks read the form's events, the log, or the exit status
 * caught by status_of(), where -1 stands for no exit. Forms log when they are shown, so tests
 * empty the log before the part they check.
 */
#include "ui/script.h"

#include "platform/host_signals.h"
#include "tests/support/machine_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

using ui_testing::status_of;
using ui_testing::UiFixture;
using Lines = std::vector<std::string>;

namespace {

TEST(ScriptParser, ReadsEveryVerb)
{
    // An entry of -1 means the line names no entry, and an empty control means the verb acts on a
    // form or on no form at all.
    struct Case {
        char const* line;
        ui::ScriptVerb verb;
        char const* form;
        char const* control;
        int entry;
        char const* text;
    };
    using V = ui::ScriptVerb;
    // Verbs are read without regard to case, and blanks around the parts are dropped. The text of
    // "type" is the exception: one blank after the control is the separator and the rest is kept
    // as written, so "two  words " keeps its double and its trailing blank. Without any text the
    // result is empty, which is valid.
    Case const cases[] = {
        { "click MainForm.Command2", V::Click, "MainForm", "Command2", -1, "" },
        { "  CLICK\tMainForm.Command2  ", V::Click, "MainForm", "Command2", -1, "" },
        { "select DateRangeForm.cmbStart 3", V::Select, "DateRangeForm", "cmbStart", 3, "" },
        { "mark PurgeForm.List1 0", V::Mark, "PurgeForm", "List1", 0, "" },
        { "dblclick ReportForm.List1 12", V::DoubleClick, "ReportForm", "List1", 12, "" },
        { "type PasswordForm.Text1 two  words ", V::Type, "PasswordForm", "Text1", -1, "two  words " },
        { "type PasswordForm.Text1", V::Type, "PasswordForm", "Text1", -1, "" },
        { "type PasswordForm.Text1 ", V::Type, "PasswordForm", "Text1", -1, "" },
        { "key MainForm esc", V::Key, "MainForm", "", -1, "" },
        { "close DirectSearchForm tasklist", V::Close, "DirectSearchForm", "", -1, "" },
        { "answer yes", V::Answer, "", "", -1, "" },
        { "dump ReportForm", V::Dump, "ReportForm", "", -1, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line);
        auto step = ui::parse_script_line(c.line);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->action.verb, c.verb);
        EXPECT_EQ(step->action.form, c.form);
        EXPECT_EQ(step->action.control, c.control);
        EXPECT_EQ(step->action.entry, c.entry);
        EXPECT_EQ(step->action.text, c.text);
        // Without a leading "on" there is no file to wait for.
        EXPECT_EQ(step->wait_for, "");
    }
    // Keys, close reasons and answers each have a field of their own in the action, and these
    // words too are read without regard to case.
    EXPECT_EQ(ui::parse_script_line("key F enter")->action.key, ui::ScriptKey::Enter);
    EXPECT_EQ(ui::parse_script_line("close F windows")->action.reason, ui::CloseReason::Windows);
    EXPECT_EQ(ui::parse_script_line("close F User")->action.reason, ui::CloseReason::User);
    EXPECT_EQ(ui::parse_script_line("answer Cancel")->action.answer, ui::Answer::Cancel);
}

TEST(ScriptParser, OnFileHoldsAnAction)
{
    // The path runs to the next blank, and what follows it is parsed as an ordinary action.
    auto step = ui::parse_script_line(R"(on C:\ORNEX\cr.txt close DirectSearchForm windows)");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->wait_for, R"(C:\ORNEX\cr.txt)");
    EXPECT_EQ(step->action.verb, ui::ScriptVerb::Close);
    // Quotes let the path hold blanks; they are not part of the stored path.
    step = ui::parse_script_line(R"(on "C:\My Files\x.txt" answer No)");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->wait_for, R"(C:\My Files\x.txt)");
    EXPECT_EQ(step->action.answer, ui::Answer::No);
}

TEST(ScriptParser, BadLinesBecomeInvalidStepsAndCommentsAreSkipped)
{
    // The list covers unknown verbs and words, missing or surplus parts, entries that are
    // negative, no number or too large for an int, an "on" without an action or inside another
    // "on", and a quote that is never closed.
    for (auto line : { "jump MainForm.Command1", "click MainForm", "click .Command1", "click MainForm.", "select F.L",
             "select F.L -1", "select F.L x", "select F.L 99999999999", "select F.L 1 2", "key F", "key F tab",
             "close F", "close F program", "answer maybe", "answer", "dump", "click F.C extra", "on", "on C:\\x",
             "on C:\\x on C:\\y click F.C", "on \"C:\\x click F.C" }) {
        SCOPED_TRACE(line);
        auto step = ui::parse_script_line(line);
        // A bad line still gives a step. Dropping it would let the script run on as if the line
        // were not there; as a step it can be reported when its turn comes.
        ASSERT_TRUE(step);
        EXPECT_EQ(step->action.verb, ui::ScriptVerb::Invalid);
        // The line is kept as written so that the error can quote it.
        EXPECT_EQ(step->line, line);
    }
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and the "c" of "click" is one.
    auto steps = ui::parse_script("\xEF\xBB\xBF"
                                  "click F.C\r\n# comment\r\n\r\n   \n  # indented\rdump F");
    // Lines may end in CR LF, LF or a lone CR: the last CR ends the indented comment and so frees
    // "dump F". The mark, the comments and the blank lines leave no steps.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].line, "click F.C");
    EXPECT_EQ(steps[1].line, "dump F");
}

// A form with one control of every kind a script reaches; `events` tells what ran.
struct ProbeForm : ui::Form {
    // Each handler adds a word and a blank to events, so a test can compare the whole run, order
    // included, with one string.
    ProbeForm()
        : ui::Form("MainForm")
        , ok(add<ui::Button>("Command1"))
        , cancel(add<ui::Button>("Command2"))
        , check(add<ui::CheckBox>("Check1"))
        , option(add<ui::OptionButton>("Option1"))
        , text(add<ui::TextBox>("Text1"))
        , list(add<ui::ListBox>("List1"))
        , multi(add<ui::ListBox>("List2"))
        , label(add<ui::Label>("Label1"))
        , plain_label(add<ui::Label>("Label2"))
        , menu(add<ui::MenuItem>("mnuPurge", "FileTop"))
        , separator(add<ui::MenuItem>("Dummy1", "FileTop"))
        , hidden(add<ui::Button>("Hidden"))
        , disabled(add<ui::Button>("Disabled"))
    {
        ok.on_click = [this] { events += "ok "; };
        cancel.on_click = [this] { events += "cancel "; };
        check.on_click = [this] { events += "check "; };
        option.on_click = [this] { events += "option "; };
        text.on_change = [this] { events += "text=" + text.text() + " "; };
        list.on_click = [this] { events += "list" + std::to_string(list.index()) + " "; };
        list.on_double_click = [this] { events += "dbl" + std::to_string(list.index()) + " "; };
        multi.set_multi_select(true);
        multi.on_click = [this] { events += "multi "; };
        label.on_click = [this] { events += "label "; };
        menu.on_click = [this] { events += "menu "; };
        separator.set_caption("-");
        hidden.set_visible(false);
        disabled.set_enabled(false);
        // Filling the lists raises no click, although their handlers are already set: tests that
        // run no action expect events to be empty.
        for (auto* l : { &list, &multi })
            for (auto entry : { "a", "b", "c" })
                l->add_item(entry);
        set_default_button(&ok);
        set_cancel_button(&cancel);
        // The form shows itself, so a test starts with it in reach and with its show line in the
        // log.
        show();
    }
    ui::Button& ok;
    ui::Button& cancel;
    ui::CheckBox& check;
    ui::OptionButton& option;
    ui::TextBox& text;
    ui::ListBox& list;
    ui::ListBox& multi;
    ui::Label& label;
    ui::Label& plain_label;
    ui::MenuItem& menu;
    ui::MenuItem& separator;
    ui::Button& hidden;
    ui::Button& disabled;
    std::string events;
};

// A pump runs at most one step, so the count is the limit on how many steps can run.
void pump(int times)
{
    for (int i = 0; i < times; ++i)
        ui::do_events();
}

TEST(ScriptBackend, RunsOneActionPerEventPump)
{
    UiFixture ui;
    ProbeForm form;
    // Drops the line that showing the form wrote, so the log checked at the end holds just what
    // the script caused.
    ui.take_log();
    ui.script("click MainForm.Command1\n"
              "# a comment\n"
              "click MainForm.Check1\n"
              "click MainForm.Option1\n"
              "type MainForm.Text1 two words\n"
              "select MainForm.List1 2\n"
              "dblclick MainForm.List1 1\n"
              "mark MainForm.List2 1\n"
              "click MainForm.Label1\n"
              "click MainForm.mnuPurge\n"
              "key MainForm enter\n"
              "key MainForm esc\n");
    ui::do_events();
    EXPECT_EQ(form.events, "ok ");
    // The script has eleven actions: one ran in the pump above and ten are left. The comment line
    // takes no pump.
    pump(10);
    // A double click first selects its entry, so "dblclick ... 1" gives both "list1" and "dbl1".
    // Enter and Esc run the default and cancel buttons, hence the second "ok" and the "cancel" at
    // the end.
    EXPECT_EQ(form.events, "ok check option text=two words list2 list1 dbl1 multi label menu ok cancel ");
    EXPECT_EQ(form.check.value(), 1);
    EXPECT_TRUE(form.multi.marked(1));
    pump(3); // a used-up script does nothing while the program works
    // The condition never comes true, so the wait is for the user. With no steps left nobody can
    // end it, and the program exits instead of hanging.
    EXPECT_EQ(status_of([] { ui::wait_until([] { return false; }); }), ui::kExitScriptEnded);
    EXPECT_EQ(ui.take_log(), Lines { "script ended" });
}

TEST(ScriptBackend, StepsThatCannotBeDoneAreScriptErrors)
{
    char const* const lines[] = {
        "jump MainForm.Command1",   // unknown verb
        "click NoForm.Command1",    // no such form
        "click MainForm.Command9",  // no such control
        "click MainForm.Hidden",    // hidden
        "click MainForm.Disabled",  // disabled
        "click MainForm.List1",     // a list is selected, not clicked
        "click MainForm.Label2",    // a label without a click handler
        "click MainForm.Dummy1",    // a menu separator
        "select MainForm.List1 3",  // entry out of range
        "mark MainForm.List1 0",    // not a multi-select list
        "type MainForm.Command1 x", // not a text box
        "answer OK",                // a wait for the user with no message box to answer
        "close MainForm program",   // no such reason
        "dump Nothing",
    };
    for (auto line : lines) {
        SCOPED_TRACE(line);
        // A script error ends the program, so each line gets its own fixture and form.
        UiFixture ui;
        ProbeForm form;
        ui.take_log();
        ui.script(line);
        // The wait is what settles the matter: a step whose form is not there could otherwise
        // still be held in the hope that it appears.
        EXPECT_EQ(status_of([] { ui::wait_until([] { return false; }); }), ui::kExitScriptError);
        EXPECT_EQ(ui.take_log(), Lines { std::string("script error: ") + line });
        // A refused step must not have run any handler on its way to the error.
        EXPECT_EQ(form.events, "");
    }
}

TEST(ScriptBackend, FormOutOfReachRefusesUserActionsButNotCloseOrDump)
{
    UiFixture ui;
    ProbeForm form;
    form.hide();
    ui.take_log();
    // While the program works, such a step waits for its window; a wait for
    // the user with the window still out of reach makes it an error.
    for (auto line : { "click MainForm.Command1", "key MainForm enter", "close MainForm user" }) {
        SCOPED_TRACE(line);
        ui.script(line);
        // A single pump counts as work, so the step is held and nothing exits.
        EXPECT_EQ(status_of([] { ui::do_events(); }), -1);
        EXPECT_EQ(status_of([] { ui::wait_until([] { return false; }); }), ui::kExitScriptError);
    }
    ui.take_log();
    // Without a control box the user could not close the form, but the two reasons used below do
    // not come from its close button and still reach it.
    form.set_control_box(false);
    std::vector<ui::CloseReason> reasons;
    form.on_close_request = [&](ui::CloseReason reason) {
        reasons.push_back(reason);
        // Refusing keeps the form open, so the later closes have something to ask.
        return true;
    };
    // A close of a hidden window waits while the program works and comes when it
    // waits for the user (or idles).
    ui.script("close MainForm windows\nclose MainForm tasklist\ndump MainForm\n");
    pump(3);
    EXPECT_TRUE(reasons.empty());
    int waits = 0;
    // The condition is true at its fourth check, which leaves enough turns for both closes and the
    // dump before the wait ends by itself, with no exit.
    EXPECT_EQ(status_of([&] { ui::wait_until([&] { return ++waits > 3; }); }), -1);
    EXPECT_EQ(reasons, (std::vector<ui::CloseReason> { ui::CloseReason::Windows, ui::CloseReason::TaskList }));
    auto log = ui.take_log();
    ASSERT_FALSE(log.empty());
    // The dump works although the form is hidden. The form was never moved, so it shows the
    // default size in twips.
    EXPECT_EQ(log[0], "MainForm kind=form caption=\"\" visible=0 enabled=1 left=0 top=0 width=4800 height=3600");

    form.show();
    // A close by the user needs both a visible form and its control box, so both come back first.
    form.set_control_box(true);
    ui.script("close MainForm user");
    ui::do_events();
    EXPECT_EQ(reasons.back(), ui::CloseReason::User);
}

TEST(ScriptBackend, WaitRunsActionsUntilDoneAndNestsInHandlers)
{
    UiFixture ui;
    ProbeForm form;
    ui::Form dialog("PasswordForm");
    auto& confirm = dialog.add<ui::Button>("Command1");
    // Each flag ends one wait: dialog_done the inner one in the handler, main_done the outer one
    // in the test.
    bool dialog_done = false;
    bool main_done = false;
    confirm.on_click = [&] { dialog_done = true; };
    ui.take_log();
    // The main window's button waits on a dialog, as a viewer operation does.
    form.ok.on_click = [&] {
        dialog.show();
        // This wait starts while the step that clicked the button is still running, so it has to
        // take the next steps from the same script itself. If steps could not nest, the dialog
        // would never be confirmed.
        ui::wait_until([&] { return dialog_done; });
        dialog.hide();
        main_done = true;
    };
    ui.script("click MainForm.Command1\n"
              "type MainForm.Text1 early\n" // MainForm stays usable while the dialog is up
              "click PasswordForm.Command1\n"
              "click MainForm.Check1\n");
    // The outer wait runs the first click, whose handler takes the next two steps in its own wait
    // and then sets main_done. The condition holds as soon as that step returns, so the fourth
    // line is left over.
    ui::wait_until([&] { return main_done; });
    EXPECT_EQ(form.text.text(), "early");
    EXPECT_EQ(form.check.value(), 0); // the last step is still to come
    // The log has the dialog's two lines and no script error, so typing into the main form with
    // the dialog up was accepted.
    EXPECT_EQ(ui.take_log(), (Lines { "show PasswordForm", "hide PasswordForm" }));
}

TEST(ScriptBackend, MessageBoxTakesTheNextLineAsItsAnswer)
{
    struct Case {
        char const* script;
        ui::Buttons buttons;
        int status; // -1: answered
        ui::Answer answer;
        char const* last_log;
    };
    // The answer must belong to a button of the box: Yes does not fit a box with just Ok and is an
    // error, and so is a line that is no answer. A script with nothing but a comment has no steps
    // and counts as ended.
    Case const cases[] = {
        { "answer no", ui::Buttons::YesNo, -1, ui::Answer::No, nullptr },
        { "ANSWER Cancel", ui::Buttons::OkCancel, -1, ui::Answer::Cancel, nullptr },
        { "answer Yes", ui::Buttons::Ok, ui::kExitScriptError, {}, "script error: answer Yes" },
        { "click MainForm.Command1", ui::Buttons::Ok, ui::kExitScriptError, {},
            "script error: click MainForm.Command1" },
        { "# nothing left", ui::Buttons::YesNo, ui::kExitScriptEnded, {}, "script ended" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.script);
        UiFixture ui;
        ProbeForm form;
        ui.take_log();
        ui.script(c.script);
        // The lambda sets this just when the box is answered. When the program ends instead, the
        // value means nothing, and the last log line is compared in its place.
        ui::Answer answer {};
        int status = status_of([&] {
            answer = ui::message_box(
                "Do you wish exit Windows anyway?", c.buttons, ui::Icon::Question, "Report File Not Ready!");
        });
        EXPECT_EQ(status, c.status);
        auto log = ui.take_log();
        ASSERT_FALSE(log.empty());
        // The box is logged before its answer is looked for, so this line comes first even when
        // the answer then fails.
        EXPECT_EQ(log[0],
            std::string("msgbox title=\"Report File Not Ready!\" icon=question buttons=")
                + (c.buttons == ui::Buttons::YesNo           ? "yesno"
                        : c.buttons == ui::Buttons::OkCancel ? "okcancel"
                                                             : "ok")
                + " text=\"Do you wish exit Windows anyway?\"");
        if (c.status == -1)
            EXPECT_EQ(answer, c.answer);
        else
            EXPECT_EQ(log.back(), c.last_log);
    }
}

TEST(ScriptBackend, AnAnswerWaitsForItsMessageBoxWhileTheProgramWorks)
{
    UiFixture ui;
    ui.script("answer No\nanswer OK\n");
    // An answer with no box open is held during pumps and takes no harm from them.
    pump(3);
    EXPECT_EQ(ui::message_box("q", ui::Buttons::YesNo), ui::Answer::No);
    // Idling for three turns keeps the second answer held as well. The next wait is for the user,
    // and as no box can come up during it, the leftover answer becomes an error.
    ui::idle_until([turns = 0]() mutable { return ++turns == 3; });
    EXPECT_EQ(status_of([] { ui::wait_until([] { return false; }); }), ui::kExitScriptError);
    EXPECT_EQ(ui.take_log().back(), "script error: answer OK");
}

TEST(HeadlessBackend, AnswersTheDefaultAndEndsAtAWait)
{
    UiFixture ui;
    // Without a script each box answers with its first button: Ok, Yes and Ok for the three calls
    // here.
    EXPECT_EQ(ui::message_box("Not implimented yet."), ui::Answer::Ok);
    EXPECT_EQ(ui::message_box("Sure", ui::Buttons::YesNo, ui::Icon::Critical), ui::Answer::Yes);
    EXPECT_EQ(ui::message_box("x", ui::Buttons::OkCancel, ui::Icon::Exclamation, "T"), ui::Answer::Ok);
    ui::do_events();
    // The boxes and the pump let the program go on; it ends at the first wait, since no user will
    // ever come.
    EXPECT_EQ(status_of([] { ui::wait_until([] { return false; }); }), ui::kExitScriptEnded);
    EXPECT_EQ(ui.take_log(),
        (Lines { "msgbox title=\"\" icon=none buttons=ok text=\"Not implimented yet.\"",
            "msgbox title=\"\" icon=critical buttons=yesno text=\"Sure\"",
            "msgbox title=\"T\" icon=exclamation buttons=okcancel text=\"x\"", "script ended" }));
    // At 15 twips to a pixel the screen is 1024 x 768.
    EXPECT_EQ(ui::screen_width_twips(), 15360);
    EXPECT_EQ(ui::screen_height_twips(), 11520);
}

TEST(ScriptBackend, OnFileHoldsTheActionUntilTheFileExists)
{
    testing_support::MachineFixture machine;
    UiFixture ui;
    ProbeForm form;
    // The path in the script differs in case from the file written below, and the step still has
    // to find it.
    ui.script("on c:\\ornex\\CR.TXT click MainForm.Command1\n"
              "click MainForm.Command2\n"
              "on C:\\ORNEX\\cs.txt answer No\n"
              "on C:\\never.txt click MainForm.Command1\n",
        50);
    pump(3);
    EXPECT_EQ(form.events, ""); // the held step holds the ones after it too
    // The file's being there is enough; it is empty and its content plays no part.
    machine.write("ORNEX/cr.txt", "");
    ui::do_events();
    EXPECT_EQ(form.events, "ok ");
    // The held step took the last pump for itself, so the one behind it needs another.
    ui::do_events();
    EXPECT_EQ(form.events, "ok cancel ");
    machine.write("ORNEX/cs.txt", "");
    // The answer was held for its file too. The file is there before the box opens, so the box can
    // take the answer.
    EXPECT_EQ(ui::message_box("q", ui::Buttons::YesNo), ui::Answer::No);
    // A wait for the user gives a held step a bounded time, then the script is used up.
    EXPECT_EQ(status_of([] { ui::wait_until([] { return false; }); }), ui::kExitScriptEnded);
    EXPECT_EQ(form.events, "ok cancel ");
    EXPECT_EQ(ui.take_log().back(), "script ended");
}

TEST(ScriptBackend, IdleRunsActionsAndNeverEndsAsAUsedUpScript)
{
    testing_support::MachineFixture machine;
    UiFixture ui;
    ui::Form guard("DirectSearchForm");
    // The close by Windows has to work without the form's control box.
    guard.set_control_box(false);
    ui.script("on C:\\go.txt close DirectSearchForm windows\n");
    int turns = 0;
    // The file appears in the fifth turn, and the close can run only after that. The form has no
    // close handler to refuse it, so closed() turns true and ends the idling.
    ui::idle_until([&] {
        if (++turns == 5)
            machine.write("go.txt", "");
        return guard.closed();
    });
    EXPECT_GE(turns, 5);
    // With an empty script wait_until() would end the program. Idling is not a wait for the user,
    // so it goes on until its own condition holds, here at the third turn.
    ui.script("");
    turns = 0;
    ui::idle_until([&] { return ++turns == 3; });
}

TEST(HostCloseRequests, GoToTheTargetFormAtTheNextEventPump)
{
    UiFixture ui;
    ui::Form guard("DirectSearchForm");
    std::vector<ui::CloseReason> reasons;
    guard.on_close_request = [&](ui::CloseReason reason) {
        reasons.push_back(reason);
        // Refusing the first request keeps the form open, so the second one still has a form to go
        // to.
        return true;
    };
    ui::set_host_close_target(&guard);
    // The handlers must be in place before the first raise(), or the signal's default action would
    // kill the test program.
    platform::watch_host_close_requests();
    // SIGTERM arrives as the reason Windows and SIGINT as TaskList. Both are pending when the pump
    // runs, and it delivers both in this order.
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_TRUE(reasons.empty()); // a signal only sets a flag
    ui::do_events();
    EXPECT_EQ(reasons, (std::vector<ui::CloseReason> { ui::CloseReason::Windows, ui::CloseReason::TaskList }));
    // The form is a local, so the target is cleared before it goes. With no form to ask, the next
    // signal ends the program with status 0 at the pump.
    ui::set_host_close_target(nullptr);
    std::raise(SIGHUP);
    EXPECT_EQ(status_of([] { ui::do_events(); }), 0);
}

TEST(EndProgram, ExitsWithTheStatusAndFlushesTheLog)
{
    // In this style the child process starts the test program afresh and runs just this test, so
    // it does not inherit the state or threads of the tests before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so its changes to the environment do not reach other tests. The
    // log is expected on the error output, which is what the pattern is matched against; finding
    // both lines there shows that it was flushed before the exit.
    EXPECT_EXIT(
        {
            setenv("KORVANE_UI", "headless", 1);
            unsetenv("KORVANE_UI_LOG");
            ui::start_application();
            ui::message_box("Configuration file for Korvane is missing. Unable to monitor system.", ui::Buttons::Ok,
                ui::Icon::Critical, "Korvane");
            ui::wait_until([] { return false; });
        },
        testing::ExitedWithCode(ui::kExitScriptEnded),
        "msgbox title=\"Korvane\" icon=critical buttons=ok text=\"Configuration file for Korvane is missing. Unable to "
        "monitor system.\"\nscript ended");
    // A script that cannot be read ends the program inside start_application(), so the block needs
    // no wait. The log goes to the error output by name here, which tests that setting as well.
    EXPECT_EXIT(
        {
            setenv("KORVANE_UI", "script:/nonexistent/korvane-script.txt", 1);
            setenv("KORVANE_UI_LOG", "/dev/stderr", 1);
            ui::start_application();
        },
        testing::ExitedWithCode(ui::kExitScriptError), "script error: cannot read /nonexistent/korvane-script.txt");
}

} // namespace

TEST(ScriptBackend, AStepWaitsWhileTheProgramWorksUntilItsWindowIsUp)
{
    UiFixture ui;
    // The script is set before the form exists, so its names are looked up when the step's turn
    // comes and not when the script is read.
    ui.script("click Later.Command1\n");
    ui::do_events(); // no such form yet: the step waits
    ui::Form later("Later");
    auto& button = later.add<ui::Button>("Command1");
    int clicks = 0;
    button.on_click = [&] { ++clicks; };
    ui::do_events(); // loaded but hidden: still waiting
    EXPECT_EQ(clicks, 0);
    later.show();
    ui::do_events();
    // The two pumps before this neither dropped the step nor ran it early: it runs once, at the
    // first pump after the form is shown.
    EXPECT_EQ(clicks, 1);
}
