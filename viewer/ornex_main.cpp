// ORNEX, the report viewer: start-up, the password gate, then the main window
// until the user chooses Exit.

#include "common/direct_search_form.h"
#include "common/install_folders.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/host_signals.h"
#include "ui/application.h"
#include "viewer/connect_main_window.h"
#include "viewer/forms/main_form.h"
#include "viewer/password_gate.h"
#include "viewer/viewer_state.h"

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    ui::start_application();

    // The state and the windows live until the process ends; the program may
    // end from inside one of their handlers, so they are never unloaded
    // behind it.
    auto& state = *new viewer::ViewerState;
    state.clock = &platform::system_clock();
    auto* main_form = new viewer::MainForm;
    viewer::connect_main_window(*main_form, state);
    state.main_window = main_form;
    state.direct_search_form = new common::DirectSearchForm;
    state.snapshot_file_name = "snapshot.dat";
    state.install_folder = common::viewer_install_folder();
    state.windows_folder = common::windows_folder();

    if (!common::read_settings_or_explain(state.install_folder, common::SettingsReader::Viewer, state.settings))
        ui::end_program(0);

    if (viewer::password_gate(state) == viewer::GateResult::Cancelled)
        ui::end_program(0);

    main_form->show();
    ui::wait_until([] { return false; });
    ui::end_program(0);
}
