#pragma once
// The password window: asks for the current password at the gate, or takes a
// new one (typed twice while the typing is concealed).

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"
#include "viewer/forms/help_form.h"

#include <functional>

namespace viewer {

// What the password window is asking for: a new password is typed twice
// while the typing is concealed.
enum class PasswordFormMode { AskCurrentPassword, TakeNewPassword };

class PasswordForm final : public ui::Form {
public:
    explicit PasswordForm(PasswordFormMode);

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }

    PasswordFormMode mode() const { return m_mode; }
    void set_mode(PasswordFormMode mode) { m_mode = mode; }

    ui::Label& instructions() { return m_instructions; }
    ui::CheckBox& conceal_box() { return m_conceal_box; }
    ui::TextBox& password_box() { return m_password_box; }
    ui::TextBox& repeat_box() { return m_repeat_box; }

    // Connected by the flow that loads the form.
    HelpHooks help;
    // The conceal box was clicked: the setting follows it at once, whether
    // or not the window is confirmed.
    std::function<void(bool conceal)> on_conceal_changed;

private:
    common::DialogWait m_dialog;
    // The conceal box, on every change of its state.
    void conceal_changed();

    PasswordFormMode m_mode;
    ui::Label& m_instructions;
    ui::CheckBox& m_conceal_box;
    ui::Label& m_label;
    ui::TextBox& m_password_box;
    ui::Label& m_label2;
    ui::TextBox& m_repeat_box;
    ui::Button& m_ok;
    ui::Button& m_help;
    ui::Button& m_cancel;
};

} // namespace viewer
