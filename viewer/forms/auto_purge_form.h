#pragma once
// The automatic purge setting: whether the recorder purges, and the age in
// days a run may reach before it goes.

#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"
#include "viewer/forms/help_form.h"

#include <optional>
#include <string_view>

namespace viewer {

class AutoPurgeForm final : public ui::Form {
public:
    // Shows `current_days` (0 = no automatic purge); centred.
    explicit AutoPurgeForm(int current_days);

    // Waits for the confirming button (Confirmed) or Cancel.
    [[nodiscard]] common::DialogEnd wait_for_dialog() { return m_dialog.wait(); }

    ui::CheckBox& purge_box() { return m_purge_box; }
    ui::TextBox& days_box() { return m_days_box; }

    // Connected by the flow that loads the form.
    HelpHooks help;

private:
    common::DialogWait m_dialog;
    int m_current_days;
    ui::CheckBox& m_purge_box;
    ui::TextBox& m_days_box;
    ui::Label& m_label2;
    ui::Button& m_ok;
    ui::Button& m_help;
    ui::Button& m_cancel;
};

// The number a text begins with: blanks are skipped, a sign and a decimal
// point are taken, and the first other character ends it; 0 when the text
// does not begin with a number.
double leading_number(std::string_view text);

// The days a text of the dialog stands for: the leading number rounded to the
// nearest whole number, a half going to the even neighbour. Nothing when the
// number is below 1 or the days do not fit the setting (above 32,767).
std::optional<int> purge_days_from_text(std::string_view text);

} // namespace viewer
