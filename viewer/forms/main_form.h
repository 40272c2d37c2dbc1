#pragma once
// The viewer's main window: the two report buttons, Exit, and the Files,
// Options and Help menus.

#include "ui/button.h"
#include "ui/form.h"

namespace viewer {

class MainForm final : public ui::Form {
public:
    MainForm();

    ui::Button& command1() { return m_start_times; }
    ui::Button& command2() { return m_changes; }
    ui::Button& command3() { return m_exit; }

private:
    ui::Button& m_changes;
    ui::Button& m_start_times;
    ui::Button& m_exit;
};

// Ends the viewer at once: nothing is asked, shown or saved.
[[noreturn]] void end_viewer();

} // namespace viewer
