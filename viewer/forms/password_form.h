#pragma once
// The password window: asks for the current password at the gate, or takes a
// new one (typed twice while the typing is concealed).

#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

namespace viewer {

// What the password window is asking for; the conceal box reads it.
enum PasswordFormMode { kAskCurrentPassword = 0, kTakeNewPassword = 1 };
int& password_form_mode();

class PasswordForm final : public ui::Form {
public:
    PasswordForm();

    ui::Label& lbl_password_instructions() { return m_instructions; }
    ui::CheckBox& chk_conceal_password() { return m_conceal; }
    ui::TextBox& txt_password() { return m_password; }
    ui::Label& lbl_password2() { return m_label2; }
    ui::TextBox& txt_password2() { return m_password2; }

private:
    // The conceal box, on every change of its state.
    void conceal_changed();

    ui::Label& m_instructions;
    ui::CheckBox& m_conceal;
    ui::Label& m_label;
    ui::TextBox& m_password;
    ui::Label& m_label2;
    ui::TextBox& m_password2;
    ui::Button& m_ok;
    ui::Button& m_help;
    ui::Button& m_cancel;
};

} // namespace viewer
