#include "ui/script_runner.h"

#include "platform/host_signals.h"
#include "platform/windows_path.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ui {

namespace {

bool file_exists(std::string const& windows_path)
{
    auto host = platform::resolve(windows_path);
    return host.ok() && host->exists;
}

bool is_list(ControlKind kind)
{
    return kind == ControlKind::ListBox || kind == ControlKind::ComboBox || kind == ControlKind::DriveList
        || kind == ControlKind::DirList || kind == ControlKind::FileList;
}

bool form_usable(Form const& form)
{
    return form.visible() && form.enabled();
}

// The control of a step, when the user can reach it.
Control* usable_control(ScriptAction const& action)
{
    Form* form = find_form(action.form);
    if (!form || !form_usable(*form))
        return nullptr;
    Control* control = form->find(action.control);
    if (!control || !control->is_usable())
        return nullptr;
    return control;
}

bool click(Control& control, bool dry_run)
{
    switch (control.kind()) {
    case ControlKind::Button:
        if (!dry_run)
            static_cast<Button&>(control).click();
        return true;
    case ControlKind::CheckBox:
        if (!dry_run)
            static_cast<CheckBox&>(control).click();
        return true;
    case ControlKind::Option:
        if (!dry_run)
            static_cast<OptionButton&>(control).click();
        return true;
    case ControlKind::Menu:
        if (control.caption() == "-")
            return false;
        if (!dry_run)
            static_cast<MenuItem&>(control).click();
        return true;
    case ControlKind::Label: {
        auto& label = static_cast<Label&>(control);
        if (!label.on_click)
            return false;
        if (!dry_run)
            label.click();
        return true;
    }
    default:
        return false;
    }
}

// A plain close of a hidden window stands for the session ending or the task
// list: it comes when the program idles or waits for the user, not in the
// middle of its work. With `on FILE` it comes as soon as the file exists.
bool is_close_of_hidden_form(ScriptStep const& step)
{
    if (!step.wait_for.empty() || step.action.verb != ScriptVerb::Close)
        return false;
    Form* form = find_form(step.action.form);
    return form && !form->visible();
}

} // namespace

void end_with_script_error(std::string_view line)
{
    log_line("script error: " + std::string(line));
    end_program(kExitScriptError);
}

void end_used_up_script()
{
    log_line("script ended");
    end_program(kExitScriptEnded);
}

void ScriptPerformer::pause(int milliseconds)
{
    platform::wait_for_host_signal(milliseconds);
}

bool answer_fits(Answer answer, Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return answer == Answer::Ok;
    case Buttons::OkCancel:
        return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo:
        return answer == Answer::Yes || answer == Answer::No;
    }
    return false;
}

void log_dump(Form const& form)
{
    std::ostringstream text;
    form.dump(text);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        log_line(line);
}

bool perform_on_forms(ScriptAction const& action, bool dry_run)
{
    switch (action.verb) {
    case ScriptVerb::Invalid:
    case ScriptVerb::Answer:
        return false;
    case ScriptVerb::Click: {
        Control* control = usable_control(action);
        return control && click(*control, dry_run);
    }
    case ScriptVerb::Select:
    case ScriptVerb::Mark:
    case ScriptVerb::DoubleClick: {
        Control* control = usable_control(action);
        if (!control || !is_list(control->kind()))
            return false;
        auto& list = static_cast<ListBox&>(*control);
        if (action.entry < 0 || action.entry >= list.count())
            return false;
        if (action.verb == ScriptVerb::Mark && !list.multi_select())
            return false;
        if (dry_run)
            return true;
        if (action.verb == ScriptVerb::Select)
            list.select(action.entry);
        else if (action.verb == ScriptVerb::DoubleClick)
            list.double_click(action.entry);
        else if (list.multi_select())
            list.mark(action.entry);
        else
            return false;
        return true;
    }
    case ScriptVerb::Type: {
        Control* control = usable_control(action);
        if (!control || control->kind() != ControlKind::TextBox)
            return false;
        auto& box = static_cast<TextBox&>(*control);
        if (box.read_only())
            return false;
        if (!dry_run)
            box.type(action.text);
        return true;
    }
    case ScriptVerb::Key: {
        Form* form = find_form(action.form);
        if (!form || !form_usable(*form))
            return false;
        Button* button = action.key == ScriptKey::Enter ? form->default_button() : form->cancel_button();
        if (!button || !button->is_usable())
            return false;
        if (!dry_run)
            button->click();
        return true;
    }
    case ScriptVerb::Close: {
        // Windows ending and the task list reach hidden forms too; the user
        // closes only a window on show that has a close box.
        Form* form = find_form(action.form);
        if (!form)
            return false;
        if (action.reason == CloseReason::User && (!form_usable(*form) || !form->control_box()))
            return false;
        if (!dry_run)
            form->request_close(action.reason);
        return true;
    }
    case ScriptVerb::Dump: {
        Form* form = find_form(action.form);
        if (!form)
            return false;
        if (!dry_run)
            log_dump(*form);
        return true;
    }
    }
    return false;
}

std::optional<std::vector<ScriptStep>> ScriptRunner::read(std::filesystem::path const& script)
{
    std::ifstream in(script, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return parse_script(text);
}

ScriptRunner::Ready ScriptRunner::head_ready(bool wait, ScriptPerformer& performer)
{
    auto const& step = m_steps[m_next];
    if (step.wait_for.empty() || file_exists(step.wait_for))
        return Ready::Yes;
    if (!wait)
        return Ready::NotYet;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_on_file_wait_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        performer.pause(5);
        if (file_exists(step.wait_for))
            return Ready::Yes;
        if (take_host_close_requests())
            return Ready::Interrupted;
    }
    return Ready::NotYet;
}

void ScriptRunner::run_head(ScriptPerformer& performer)
{
    // The step leaves the script before it runs: its handlers may pump events
    // and take the steps after it.
    ScriptStep step = m_steps[m_next++];
    if (!performer.perform(step.action, false))
        end_with_script_error(step.line);
}

bool ScriptRunner::head_is_answer() const
{
    return !used_up() && m_steps[m_next].action.verb == ScriptVerb::Answer;
}

void ScriptRunner::pump(bool waiting_for_user, ScriptPerformer& performer)
{
    if (used_up()) {
        if (waiting_for_user)
            end_used_up_script();
        return;
    }
    // An answer waits for its message box while the program works; a wait
    // for the user with no box to take it is a step that cannot be done.
    if (head_is_answer()) {
        if (waiting_for_user)
            end_with_script_error(m_steps[m_next].line);
        return;
    }
    switch (head_ready(waiting_for_user, performer)) {
    case Ready::Yes:
        // While the program works, a step whose window is not up yet (or is
        // hidden or disabled for the moment) waits for it; only a wait for
        // the user makes such a step an error.
        if (!waiting_for_user
            && (!performer.perform(m_steps[m_next].action, true) || is_close_of_hidden_form(m_steps[m_next])))
            return;
        run_head(performer);
        return;
    case Ready::Interrupted:
        return;
    case Ready::NotYet:
        if (waiting_for_user)
            end_used_up_script();
        return;
    }
}

bool ScriptRunner::idle_step(ScriptPerformer& performer)
{
    // An answer waits here for the message box a host close request may bring.
    if (used_up() || head_is_answer() || head_ready(false, performer) != Ready::Yes
        || !performer.perform(m_steps[m_next].action, true))
        return false;
    run_head(performer);
    return true;
}

Answer ScriptRunner::take_answer(Buttons buttons, ScriptPerformer& performer)
{
    if (used_up())
        end_used_up_script();
    ScriptStep step = m_steps[m_next++];
    if (step.action.verb != ScriptVerb::Answer || !answer_fits(step.action.answer, buttons))
        end_with_script_error(step.line);
    if (!step.wait_for.empty()) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_on_file_wait_ms);
        while (!file_exists(step.wait_for)) {
            if (std::chrono::steady_clock::now() >= deadline)
                end_used_up_script();
            performer.pause(5);
        }
    }
    return step.action.answer;
}

} // namespace ui
