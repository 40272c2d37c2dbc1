#pragma once
// The help window: one read-only text box with a section of the instruction
// file, and an Ok button that is both the default and the cancel button.

#include "ui/button.h"
#include "ui/form.h"
#include "ui/text_controls.h"

#include <functional>
#include <string_view>

namespace viewer {

// How a form's Help button reaches the help window, which the flows own: the
// flow that loads the form connects them; unconnected, Help does nothing.
struct HelpHooks {
    // Shows the part of the instruction file between the two texts.
    std::function<void(std::string_view start_text, std::string_view end_text)> show_section;
    // Unloads the help window; a form that takes it along when it unloads calls this.
    std::function<void()> unload;

    void show(std::string_view start_text, std::string_view end_text) const
    {
        if (show_section)
            show_section(start_text, end_text);
    }
    void unload_window() const
    {
        if (unload)
            unload();
    }
};

class HelpForm final : public ui::Form {
public:
    HelpForm();

    ui::TextBox& text_box() { return m_text_box; }

    // Runs when the user is done with the window (Ok, Enter, Esc or its close box).
    std::function<void()> on_done;

private:
    ui::TextBox& m_text_box;
    ui::Button& m_command1;
};

} // namespace viewer
