/*
 * Runs the password dialog in either of its two modes and hands the typed text back through its
 * boxes. Ok and Cancel only end the wait on m_dialog; whether a password is right, or both entries
 * agree, is for the waiting code to decide. The conceal box drives the rest: conceal_changed
 * reports the new setting through a hook, then masks the typing and shows or hides the repeat row
 * according to m_mode.
 */
#include "viewer/forms/password_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"
#include "ui/application.h"

namespace viewer {

PasswordForm::PasswordForm(PasswordFormMode mode)
    : Form("PasswordForm")
    , m_mode(mode)
    , m_instructions(add<ui::Label>("lblPasswordInstructions"))
    , m_conceal_box(add<ui::CheckBox>("chkConcealPassword"))
    , m_label(add<ui::Label>("lblPassword"))
    , m_password_box(add<ui::TextBox>("txtPassword"))
    , m_label2(add<ui::Label>("lblPassword2"))
    , m_repeat_box(add<ui::TextBox>("txtPassword2"))
    , m_ok(add<ui::Button>("Command1"))
    , m_help(add<ui::Button>("Command3"))
    , m_cancel(add<ui::Button>("Command2"))
{
    set_caption("Password Input Form");
    set_border_style(ui::BorderStyle::FixedSingle);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);
    move(0, 0, 4830, 3030);

    m_instructions.set_caption("Input password");
    // The digits are in blue, green, red order, so FF0000 here is pure blue, not red.
    m_instructions.set_color(ui::colour_from_bgr("&H00FF0000&"));
    m_instructions.set_centred(true);
    m_instructions.move(120, 120, 4455, 255);

    m_conceal_box.set_caption("Conceal password while typing");
    m_conceal_box.move(840, 480, 3135, 255);
    m_conceal_box.on_click = [this] { conceal_changed(); };

    m_label.set_caption("Input Password");
    m_label.move(120, 960, 1455, 255);
    m_password_box.move(1680, 900, 2775, 315);

    m_label2.set_caption("Repeat Password");
    m_label2.move(120, 1380, 1455, 255);
    m_label2.set_visible(false);
    m_repeat_box.move(1680, 1320, 2775, 315);
    // Masked for good, because this box is shown only while concealment is on.
    m_repeat_box.set_password_char('*');
    m_repeat_box.set_visible(false);

    m_ok.set_caption("&Ok");
    m_ok.move(240, 1920, 1215, 495);
    m_ok.on_click = [this] { m_dialog.confirm(); };
    set_default_button(&m_ok);

    m_help.set_caption("&Help");
    m_help.move(1800, 1920, 1215, 495);
    m_help.on_click = [this] {
        help.show("If more than one person uses the computer and you are using Korvane", "2) Set Autopurge");
    };

    m_cancel.set_caption("&Cancel");
    m_cancel.move(3360, 1920, 1215, 495);
    m_cancel.on_click = [this] { m_dialog.cancel(); };
    set_cancel_button(&m_cancel);

    // Without a close box only the host can ask this window to close: Windows
    // ending or the task list end the viewer, as closing its main window does.
    on_close_request = [](ui::CloseReason reason) {
        // A close by the user is let through; any other reason ends the whole program. end_program
        // does not return, so that path needs no result.
        if (reason == ui::CloseReason::User)
            return true;
        ui::end_program(0);
    };

    common::centre_window(*this);
}

void PasswordForm::conceal_changed()
{
    // The setting follows the box at once, whether or not the window is confirmed.
    bool conceal = m_conceal_box.value() == 1;
    // Calling an empty std::function would throw, so an unconnected hook is skipped.
    if (on_conceal_changed)
        on_conceal_changed(conceal);
    if (conceal) {
        m_password_box.set_password_char('*');
        // Masked typing hides slips, so a new password is asked for twice. The mode is read only
        // here: set_mode alone does not refresh the row.
        if (m_mode == PasswordFormMode::TakeNewPassword) {
            m_label2.set_visible(true);
            m_repeat_box.set_visible(true);
        }
    } else {
        m_label2.set_visible(false);
        m_repeat_box.set_visible(false);
        m_password_box.set_password_char(0);
    }
}

} // namespace viewer
