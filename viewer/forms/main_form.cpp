/*
 * Builds the main window and turns its clicks into calls of the public on_... hooks. The form does
 * no report or settings work itself: each hook is passed to ui::run_handler, and the code that
 * owns the form supplies the action. Leaving is the exception, since the Exit button, the Exit
 * menu item and closing the window all go straight to end_viewer.
 */
#include "viewer/forms/main_form.h"

#include "common/window_tools.h"
#include "ui/application.h"

namespace viewer {

// Declared [[noreturn]], so this relies on end_program never coming back; code after a call may be
// dropped by the compiler.
void end_viewer()
{
    ui::end_program(0);
}

MainForm::MainForm()
    : Form("MainForm")
    , m_changes(add<ui::Button>("Command2"))
    , m_start_times(add<ui::Button>("Command1"))
    , m_exit(add<ui::Button>("Command3"))
{
    set_caption("Korvane");
    set_border_style(ui::BorderStyle::FixedSingle);
    set_min_button(true);
    set_max_button(false);
    move(0, 0, 3600, 3030);

    m_changes.set_caption("Report &Changes");
    m_changes.move(480, 240, 2535, 495);
    // The lambda reads the hook when the click happens, not now, so hooks can be connected or
    // replaced after construction.
    m_changes.on_click = [this] { ui::run_handler(on_report_changes); };

    m_start_times.set_caption("Report &Start Times");
    m_start_times.move(480, 960, 2535, 495);
    m_start_times.on_click = [this] { ui::run_handler(on_report_start_times); };

    m_exit.set_caption("E&xit");
    m_exit.move(480, 1680, 2535, 495);
    m_exit.on_click = [] { end_viewer(); };
    // As the cancel button, Exit also answers Esc, which therefore ends the program without a
    // question.
    set_cancel_button(&m_exit);

    // The second argument of add names the parent menu, so each top item is created before the
    // items under it.
    auto& files = add<ui::MenuItem>("FileTop");
    files.set_caption("&Files");
    add<ui::MenuItem>("Dummy2A", "FileTop").set_caption("-");
    auto& purge = add<ui::MenuItem>("mnuPurgeChanges", "FileTop");
    purge.set_caption("&Purge Old Change Records");
    purge.on_click = [this] { ui::run_handler(on_purge); };
    add<ui::MenuItem>("Dummy1A", "FileTop").set_caption("-");
    auto& exit_item = add<ui::MenuItem>("ExitFunc", "FileTop");
    exit_item.set_caption("E&xit");
    exit_item.on_click = [] { end_viewer(); };

    auto& options = add<ui::MenuItem>("mnuOptions");
    options.set_caption("&Options");
    auto& items = add<ui::MenuItem>("mnuSearchConfiguration", "mnuOptions");
    items.set_caption("Set Report &Items");
    items.on_click = [this] { ui::run_handler(on_report_items); };
    auto& password = add<ui::MenuItem>("mnuSetPassword", "mnuOptions");
    password.set_caption("Set &Password");
    password.on_click = [this] { ui::run_handler(on_set_password); };
    auto& auto_purge = add<ui::MenuItem>("mnuSetAutoPurge", "mnuOptions");
    auto_purge.set_caption("Set &AutoPurge");
    auto_purge.on_click = [this] { ui::run_handler(on_auto_purge); };

    auto& help = add<ui::MenuItem>("HelpTop");
    help.set_caption("&Help");
    auto& instructions = add<ui::MenuItem>("InstructionFunc", "HelpTop");
    instructions.set_caption("&Instructions");
    instructions.set_shortcut("F1");
    instructions.on_click = [this] { ui::run_handler(on_instructions); };
    auto& about = add<ui::MenuItem>("AboutFunc", "HelpTop");
    about.set_caption("&About");
    about.on_click = [this] { ui::run_handler(on_about); };

    // Closing the main window, for whatever reason, ends the program at once.
    on_closed = [] { end_viewer(); };

    // Comes after move, because centring depends on the window's final size.
    common::centre_window(*this);
}

} // namespace viewer
