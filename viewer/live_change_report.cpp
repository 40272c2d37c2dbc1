/*
 * Checks that a finished snapshot exists, runs the comparison under a progress window, then hands
 * the lists to the report window. The early exits show the main window themselves and count as
 * success, since the user has already been told. The comparison talks back through the
 * LiveProgress callbacks, some of which refer to the viewer state, so the state must outlive them.
 */
#include "viewer/live_change_report.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "ui/application.h"
#include "viewer/report_window_loop.h"
#include "viewer/reports/live_comparison.h"
#include "viewer/viewer_state.h"

#include <string>

namespace viewer {

void show_live_report_error(korvane::Error const& error)
{
    ui::message_box(error.description, ui::Buttons::Ok, ui::Icon::Critical, "ATTENTION. An error has occurred");
}

korvane::Result<void> live_change_report(ViewerState& state)
{
    std::string const snapshot_path = state.install_folder + state.snapshot_file_name;
    if (!common::file_exists(snapshot_path)) {
        ui::message_box(kNoSnapshotYetText, ui::Buttons::Ok, ui::Icon::None, "No Snapshot File!");
        show_main_window(state);
        return {};
    }
    // The snapshot file can exist while a marker still stands, so finding the file is not enough
    // to start comparing.
    if (common::file_exists(state.install_folder + common::kReportBusyMarker)
        || common::file_exists(state.install_folder + common::kSnapshotBusyMarker)) {
        ui::message_box(std::string(common::kProductName) + kSnapshotBeingWrittenText, ui::Buttons::Ok, ui::Icon::None,
            "Snapshot File Not Ready!");
        show_main_window(state);
        return {};
    }

    auto& wait_form = load_wait_form(state);
    wait_form.show();
    // Gives the window a chance to be drawn before the comparison occupies the program.
    ui::do_events();

    LiveSources sources;
    sources.snapshot_path = snapshot_path;
    sources.snapshot_file_name = state.snapshot_file_name;
    sources.install_folder = state.install_folder;
    sources.windows_folder = state.windows_folder;
    sources.settings = state.settings;

    LiveProgress progress;
    // operation_trap reads this text for the "while" part of its message.
    progress.set_current_activity = [&state](std::string const& text) { state.current_activity = text; };
    progress.set_doing_what = [&state](std::string const& text) {
        if (wait_form_loaded(state))
            load_wait_form(state).doing_what().set_caption(text);
    };
    progress.pump = [] { ui::do_events(); };
    progress.drive_unreadable = [](char letter) {
        ui::message_box(drive_unreadable_text(letter), ui::Buttons::Ok, ui::Icon::Exclamation, "Problem.");
    };
    progress.error = [](korvane::Error const& error) { show_live_report_error(error); };
    progress.snapshot_incomplete = [] {
        ui::message_box(kSnapshotIncompleteText, ui::Buttons::Ok, ui::Icon::Critical, "Houston, we have a problem");
    };

    ChangeLists lists = compare_since_start(sources, progress);
    // The progress window is not unloaded here; the loop is handed the means to do it.
    return report_window_loop(state, lists, true, [&state] { unload_wait_form(state); });
}

} // namespace viewer
