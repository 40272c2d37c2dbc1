/*
 * Fills the main window's callback slots with lambdas that start the viewer's flows when a command
 * is chosen. Each lambda holds a reference to the same ViewerState, so a change one flow makes
 * there is seen by the next, and no flow runs while the slots are being filled.
 */
#include "viewer/connect_main_window.h"

#include "viewer/forms/main_form.h"
#include "viewer/menu_dialogs.h"
#include "viewer/operation_trap.h"
#include "viewer/password_gate.h"
#include "viewer/report_changes.h"
#include "viewer/report_start_times.h"
#include "viewer/show_about_box.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

namespace viewer {

// Assignment replaces what a slot held, so a second call with another state redirects all these
// commands to it.
void connect_main_window(MainForm& form, ViewerState& state)
{
    // The two report operations run under the error trap.
    form.on_report_changes
        = [&state] { operation_trap(state, "Reporting Changes", [&state] { return report_changes(state); }); };
    form.on_report_start_times = [&state] {
        operation_trap(state, "Reporting start and stop times", [&state] { return report_start_times(state); });
    };
    form.on_purge = [&state] { run_manual_purge(state); };
    form.on_report_items = [&state] { run_report_items(state); };
    form.on_set_password = [&state] { change_password(state); };
    form.on_auto_purge = [&state] { run_auto_purge_setting(state); };
    form.on_instructions = [&state] { show_help_section(state.install_folder, "", ""); };
    form.on_about = [&state] { show_about_box(state); };
}

} // namespace viewer
