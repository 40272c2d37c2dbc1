// ORNEX, the report viewer: start-up, the password gate, then the main window
// until the user chooses Exit.

#include "common/direct_search_form.h"
#include "common/explain_settings.h"
#include "common/file_tests.h"
#include "common/install_folders.h"
#include "common/program_files.h"
#include "common/settings.h"
#include "common/unexpected_end.h"
#include "platform/clock.h"
#include "platform/file_operations.h"
#include "platform/folder_lock.h"
#include "platform/host_signals.h"
#include "ui/application.h"
#include "viewer/connect_main_window.h"
#include "viewer/forms/main_form.h"
#include "viewer/password_gate.h"
#include "viewer/viewer_state.h"

#include <exception>

namespace {

// The install folder is opened once: every path in it goes through it from
// now on. With its lock (taken only when no other program writes) the work
// files that a killed viewer left go: a settings save, a purge, a copy.
void open_install_folder(viewer::ViewerState& state)
{
    auto opened = platform::open_folder_lock(state.install_folder);
    if (!opened)
        return;
    state.install_lock = std::move(opened.value());
    if (!state.install_lock.take())
        return;
    for (auto name : { common::kSettingsWorkName, common::kReportPurgeName }) {
        if (common::file_exists(state.path_of(name)))
            (void)platform::delete_file(state.path_of(name));
    }
    platform::remove_abandoned_copies(state.install_folder);
    state.install_lock.release();
}

} // namespace

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    // The state and the windows live until the process ends; the program may
    // end from inside one of their handlers, so they are never unloaded
    // behind it.
    auto& state = *new viewer::ViewerState;
    state.clock = &platform::system_clock();
    try {
        ui::start_application();

        auto* main_form = new viewer::MainForm;
        viewer::connect_main_window(*main_form, state);
        state.main_window = main_form;
        state.direct_search_form = new common::DirectSearchForm;
        state.snapshot_file_name = "snapshot.dat";
        state.install_folder = common::viewer_install_folder();
        state.windows_folder = common::windows_folder();
        open_install_folder(state);

        if (!common::read_settings_or_explain(state.install_folder, common::SettingsReader::Viewer, state.settings))
            ui::end_program(0);

        if (viewer::password_gate(state) == viewer::GateResult::Cancelled)
            ui::end_program(0);

        main_form->show();
        ui::wait_until([] { return false; });
        ui::end_program(0);
    } catch (std::exception const& failure) {
        common::note_unexpected_end(state.install_folder, *state.clock, "The viewer", failure.what());
        return 1;
    }
}
