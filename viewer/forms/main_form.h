#pragma once
// The viewer's main window: the two report buttons, Exit, and the Files,
// Options and Help menus.

#include "ui/button.h"
#include "ui/form.h"

#include <functional>

namespace viewer {

class MainForm final : public ui::Form {
public:
    MainForm();

    // What the buttons and menu items do, connected by the viewer's flows
    // (connect_main_window); Exit ends the viewer by itself.
    std::function<void()> on_report_changes;     // Report Changes
    std::function<void()> on_report_start_times; // Report Start Times
    std::function<void()> on_purge;              // Files > Purge Old Change Records
    std::function<void()> on_report_items;       // Options > Set Report Items
    std::function<void()> on_set_password;       // Options > Set Password
    std::function<void()> on_auto_purge;         // Options > Set AutoPurge
    std::function<void()> on_instructions;       // Help > Instructions
    std::function<void()> on_about;              // Help > About

private:
    ui::Button& m_changes;
    ui::Button& m_start_times;
    ui::Button& m_exit;
};

// Ends the viewer at once: nothing is asked, shown or saved.
[[noreturn]] void end_viewer();

} // namespace viewer
