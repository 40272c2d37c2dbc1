/*
 * Builds the password window and ties its two buttons to the dialog wait, which the caller runs
 * before reading the first text box. The form judges no password itself, so the caller can wait
 * again on the same window after a wrong one.
 */
#include "uninstaller/password_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"

namespace uninstaller {

PasswordForm::PasswordForm()
    : Form("PasswordForm")
    , m_instructions(add<ui::Label>("lblPasswordInstructions"))
    , m_password_box(add<ui::TextBox>("txtPassword"))
    , m_password2(add<ui::TextBox>("txtPassword2"))
    , m_conceal(add<ui::CheckBox>("chkConcealPassword"))
    , m_ok(add<ui::Button>("Command1"))
    , m_cancel(add<ui::Button>("Command2"))
{
    set_caption("Password Input Form");
    set_border_style(ui::BorderStyle::FixedDialog);
    set_control_box(false);
    move(0, 0, 4800, 2610);

    m_instructions.set_caption("Input password");
    m_instructions.set_color("#0000FF");
    m_instructions.set_centred(true);
    m_instructions.move(120, 120, 4455, 255);
    m_password_box.move(1200, 480, 2415, 315);
    m_password2.move(1200, 900, 2415, 315);
    m_password2.set_password_char('*');
    m_password2.set_visible(false);
    m_conceal.set_caption("Conceal password while typing");
    m_conceal.move(1200, 1320, 3015, 255);
    m_ok.set_caption("&Ok");
    m_ok.move(960, 1740, 1215, 375);
    m_cancel.set_caption("&Cancel");
    m_cancel.move(2640, 1740, 1215, 375);

    set_default_button(&m_ok);
    set_cancel_button(&m_cancel);
    // The handlers keep this form's address, so it must outlive any click on its buttons.
    m_ok.on_click = [this] { m_dialog.confirm(); };
    m_cancel.on_click = [this] { m_dialog.cancel(); };
    // Centring needs the size given to move() above, whose 0, 0 is just a starting position.
    common::centre_window(*this);
}

} // namespace uninstaller
