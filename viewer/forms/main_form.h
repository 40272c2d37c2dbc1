#pragma once
// The viewer's main window: the two report buttons, Exit, and the Files,
// Options and Help menus.

#include "ui/button.h"
#include "ui/form.h"

namespace viewer {

class MainForm final : public ui::Form {
public:
    MainForm();


private:
    ui::Button& m_changes;
    ui::Button& m_start_times;
    ui::Button& m_exit;
};

// Ends the viewer at once: nothing is asked, shown or saved.
[[noreturn]] void end_viewer();

} // namespace viewer
