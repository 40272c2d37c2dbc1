#pragma once
// The help window: one read-only text box with a section of the instruction
// file, and an Ok button that is both the default and the cancel button.

#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

#include <functional>

namespace viewer {

class HelpForm final : public ui::Form {
public:
    HelpForm();

    ui::TextBox& text_box() { return m_text1; }

    // Runs when the user is done with the window (Ok, Enter, Esc or its close box).
    std::function<void()> on_done;

private:
    ui::TextBox& m_text1;
    ui::Button& m_command1;
};

} // namespace viewer
