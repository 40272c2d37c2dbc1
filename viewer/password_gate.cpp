/*
 * Holds the viewer behind a password window and replaces the stored password. Both jobs share one
 * PasswordForm kept in a slot and switched by mode, and follow the same path: disable the main
 * window, show the form, repeat the wait until the entry is accepted or cancelled, then enable the
 * main window and unload the form. A cancelled gate leaves that last step to its caller. The
 * conceal box writes to the settings in memory, which the later steps read.
 */
#include "viewer/password_gate.h"

#include "common/dialog_wait.h"
#include "common/settings.h"
#include "platform/text.h"
#include "ui/application.h"
#include "viewer/forms/password_form.h"
#include "viewer/operation_trap.h"
#include "viewer/save_settings.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

namespace {

// The slot is allocated and never freed, so a form still loaded when the process ends is not
// destroyed along with the static objects.
std::unique_ptr<PasswordForm>& password_form_slot()
{
    static auto* slot = new std::unique_ptr<PasswordForm>;
    return *slot;
}

PasswordForm& load_password_form(ViewerState& state, PasswordFormMode mode)
{
    auto& slot = password_form_slot();
    if (!slot) {
        slot = std::make_unique<PasswordForm>(mode);
        slot->help = help_hooks(state.install_folder);
        slot->on_conceal_changed = [&state](bool conceal) { state.settings.conceal_password = conceal; };
    }
    // The hooks are connected once, when the form is made; the mode is set on each call because a
    // form already loaded may be in the other one.
    slot->set_mode(mode);
    return *slot;
}

void unload_password_form()
{
    password_form_slot().reset();
}

void enable_main_window(ViewerState const& state, bool enabled)
{
    if (auto* main = state.main_window)
        main->set_enabled(enabled);
}

void show_for_typing(ViewerState const& state, PasswordForm& form)
{
    // Checking the box masks the typing (and shows the repeat box for a new password).
    if (state.settings.conceal_password)
        form.conceal_box().set_value(1);
    form.show();
    form.password_box().set_focus();
}

} // namespace

GateResult password_gate(ViewerState& state)
{
    if (!state.settings.password.is_set())
        return GateResult::Passed;

    enable_main_window(state, false);
    auto& form = load_password_form(state, PasswordFormMode::AskCurrentPassword);
    show_for_typing(state, form);

    for (;;) {
        if (form.wait_for_dialog() == common::DialogEnd::Cancelled)
            return GateResult::Cancelled;
        if (password_admits(state.settings.password, form.password_box().text()))
            break;
        // The typed text stays in the box for another try.
        ui::message_box(kInvalidPasswordText, ui::Buttons::Ok, ui::Icon::None, "Invalid password!");
    }

    enable_main_window(state, true);
    unload_password_form();
    return GateResult::Passed;
}

void finish_cancelled_password_gate(ViewerState& state)
{
    enable_main_window(state, true);
    unload_password_form();
}

void set_new_password(ViewerState& state)
{
    enable_main_window(state, false);
    auto& form = load_password_form(state, PasswordFormMode::TakeNewPassword);
    form.instructions().set_caption("Input NEW password.");
    show_for_typing(state, form);

    // A mismatch leaves the form loaded and waits again. The repeat is compared without regard to
    // letter case, which loses nothing because the gate ignores case as well.
    for (;;) {
        if (form.wait_for_dialog() == common::DialogEnd::Cancelled) {
            enable_main_window(state, true);
            unload_password_form();
            return;
        }
        // Whether a repeat is needed is decided by the box as it stands at Ok.
        if (!state.settings.conceal_password
            || platform::equals_ignoring_case(form.password_box().text(), form.repeat_box().text()))
            break;
        ui::message_box("The password and repeat password you have input do nto match. Please reeenter them.",
            ui::Buttons::Ok, ui::Icon::Critical, "Error");
    }

    // The text may belong to the box, so the form stays loaded until the record has been made.
    auto const& typed = form.password_box().text();
    auto previous = state.settings.password;
    // The new record has to be in the settings before the write, which is given the whole state;
    // the copy above is the way back.
    state.settings.password = typed.empty() ? common::PasswordRecord() : common::PasswordRecord::from_password(typed);
    auto saved = write_settings_file(state);
    if (!saved.ok()) {
        // The old password stays, in memory as in the file, so that the
        // viewer never asks for one that was not stored.
        state.settings.password = previous;
        auto const& error = saved.error();
        ui::message_box(
            operation_failure_message(error.description, error.source, "saving the settings", "Set Password"),
            ui::Buttons::Ok, ui::Icon::Critical, "Error");
    }

    enable_main_window(state, true);
    unload_password_form();
}

void change_password(ViewerState& state)
{
    if (password_gate(state) == GateResult::Cancelled) {
        finish_cancelled_password_gate(state);
        return;
    }
    // A passed gate has unloaded its form, so a newly made one takes the new password.
    set_new_password(state);
}

} // namespace viewer
