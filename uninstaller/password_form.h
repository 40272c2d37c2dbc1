#pragma once
// The uninstaller's password window. Its conceal box does nothing here:
// ticking it neither masks the typing nor changes a setting.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

namespace uninstaller {

class PasswordForm final : public ui::Form {
public:
    PasswordForm();

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }

    ui::TextBox& password_box() { return m_password_box; }

private:
    common::DialogWait m_dialog;
    ui::Label& m_instructions;
    ui::TextBox& m_password_box;
    ui::TextBox& m_password2;
    ui::CheckBox& m_conceal;
    ui::Button& m_ok;
    ui::Button& m_cancel;
};

} // namespace uninstaller
