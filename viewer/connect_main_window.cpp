#include "viewer/connect_main_window.h"

#include "viewer/forms/main_form.h"
#include "viewer/menu_dialogs.h"
#include "viewer/operation_trap.h"
#include "viewer/password_gate.h"
#include "viewer/report_changes.h"
#include "viewer/report_start_times.h"
#include "viewer/show_about_box.h"
#include "viewer/show_help_section.h"

namespace viewer {

void connect_main_window(MainForm& form)
{
    // The two report operations run under the error trap.
    form.on_report_changes = [] { operation_trap("Reporting Changes", report_changes); };
    form.on_report_start_times = [] { operation_trap("Reporting start and stop times", report_start_times); };
    form.on_purge = [] { run_manual_purge(); };
    form.on_report_items = [] { run_report_items(); };
    form.on_set_password = [] { change_password(); };
    form.on_auto_purge = [] { run_auto_purge_setting(); };
    form.on_instructions = [] { show_help_section("", ""); };
    form.on_about = [] { show_about_box(); };
}

} // namespace viewer
