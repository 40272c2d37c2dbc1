#include "recorder/shutdown_guard.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/file_operations.h"
#include "platform/text_file.h"
#include "recorder/detect_changes.h"
#include "recorder/safe_now_form.h"
#include "recorder/take_snapshot.h"
#include "survey/report_file.h"
#include "ui/application.h"

#include <memory>
#include <string>

namespace recorder {

namespace {

constexpr int kTurnOffLockWaitMilliseconds = 5000;

struct BusyFile {
    char const* marker;
    char const* backup;
    char const* file;
    char const* title;
    char const* what;        // "report file"
    char const* consequence; // what an early end does to the reports
    bool report;             // the ReportFile (else the SnapshotFile)
};

constexpr BusyFile kReportBusy {
    common::kReportBusyMarker,
    common::kReportBackupName,
    common::kReportFileName,
    "Report File Not Ready!",
    "report file",
    "changes that have occurred today may be reported as occurring during the previous computer run",
    true,
};
constexpr BusyFile kSnapshotBusy {
    common::kSnapshotBusyMarker,
    common::kSnapshotBackupName,
    common::kSnapshotFileName,
    "Snapshot File Not Ready!",
    "snapshot file",
    "changes that have occurred during this computer run may be reported as occurring twice",
    false,
};

std::string question(BusyFile const& busy, ui::CloseReason reason)
{
    std::string const product = common::kProductName;
    std::string const what = busy.what;
    std::string const leaving = reason == ui::CloseReason::Windows ? std::string("Windows") : product;
    return product + " is currently creating the " + what + ".  If you exit " + leaving + " before the " + what
        + " is finished, " + busy.consequence
        + ", resulting in slightly inaccurate reports. Do you wish exit Windows anyway?";
}

// Asks whether Windows may end while `busy` is written; true refuses.
bool ask_about_busy_file(RecorderState& state, BusyFile const& busy, ui::CloseReason reason)
{
    auto answer = ui::message_box(question(busy, reason), ui::Buttons::YesNo, ui::Icon::Question, busy.title);
    if (answer != ui::Answer::Yes) {
        if (!state.guard.safe_now_window)
            state.guard.safe_now_window = std::make_unique<SafeNowForm>();
        state.guard.safe_now_window->show();
        state.guard.safe_now_shown = true;
        return true;
    }

    // The half-written file gives way to its backup. The marker goes only
    // once the backup is back in place, so that a failed restore is still
    // repaired at the next start.
    state.close_all_files();
    state.abandoned = true;
    auto backup = state.path_of(busy.backup);
    auto file = state.path_of(busy.file);
    bool restored = true;
    auto snapshot_work = state.path_of(kSnapshotWorkFile);
    if (common::file_exists(backup))
        restored = platform::rename_file(backup, file).ok();
    else if (!busy.report && common::file_exists(snapshot_work))
        // The first snapshot of all has nothing to go back to: what was
        // written of it stays as the SnapshotFile, for the next run to meet
        // its end while it compares.
        restored = platform::rename_file(snapshot_work, file).ok();
    else if (busy.report && !state.guard.report_file_before_work && common::file_exists(file))
        // No report before this run: its unfinished block is all the file
        // holds. Left in place, a block cut inside a configuration block
        // would swallow the next run's records.
        restored = platform::delete_file(file).ok();
    auto marker = state.path_of(busy.marker);
    if (restored && common::file_exists(marker))
        (void)platform::delete_file(marker);
    return false;
}

// Appends a turn-off line to the SnapshotFile. File names match without
// regard to case; a file made here (no snapshot yet) gets the usual name.
// The resident recorder takes the machine's lock again for the line: a
// purge or a save of the viewer that holds it ends within moments. The
// SnapshotFile is written by the recorder alone, so when the lock does not
// come within the window, the line is written all the same rather than lost.
void note_turn_off(RecorderState& state, std::string_view suffix)
{
    bool const held_before = state.install_lock.held();
    if (!held_before && state.install_lock.is_open())
        (void)state.install_lock.take_waiting(kTurnOffLockWaitMilliseconds, nullptr);
    auto line = survey::record_line(
        survey::RecordCode::TurnOff, platform::run_stamp(state.clock().now()) + std::string(suffix));
    auto snapshot
        = platform::TextWriter::open(state.path_of(common::kSnapshotFileName), platform::TextWriter::Mode::Append);
    if (snapshot) {
        (void)snapshot->write_line(line);
        (void)snapshot->close();
    }
    if (!held_before)
        state.install_lock.release();
}

} // namespace

bool shutdown_guard_refuses(RecorderState& state, ui::CloseReason reason)
{
    bool const windows = reason == ui::CloseReason::Windows;
    bool const task_list = reason == ui::CloseReason::TaskList;
    if (windows || task_list) {
        if (common::file_exists(state.path_of(common::kReportBusyMarker)))
            return ask_about_busy_file(state, kReportBusy, reason);
        if (common::file_exists(state.path_of(common::kSnapshotBusyMarker)))
            return ask_about_busy_file(state, kSnapshotBusy, reason);
    }
    if (!state.settings.record_turn_off_times)
        return false;
    if (windows) {
        note_turn_off(state, "");
        state.close_all_files();
        return false;
    }
    if (task_list) {
        note_turn_off(state, " - Closed illegally.");
        state.close_all_files();
        return true;
    }
    return false;
}

void attach_shutdown_guard(common::DirectSearchForm& form, RecorderState& state)
{
    form.on_close_request = [&state](ui::CloseReason reason) { return shutdown_guard_refuses(state, reason); };
    form.on_closed = [&state] {
        if (state.guard.closing_at_end)
            return;
        // The program ends here, perhaps in the middle of the work, whose
        // own clean-up will never run: its work files go now. The guard has
        // already put the backups back in place of the half-written files.
        state.close_all_files();
        delete_work_files(state);
        ui::end_program(0);
    };
    ui::set_host_close_target(&form);
}

void close_direct_search_form(common::DirectSearchForm& form, RecorderState& state)
{
    state.guard.closing_at_end = true;
    (void)form.request_close(ui::CloseReason::Program);
    state.guard.closing_at_end = false;
    ui::set_host_close_target(nullptr);
}

void close_safe_now_window(RecorderState& state)
{
    state.guard.safe_now_window.reset();
    state.guard.safe_now_shown = false;
}

void note_report_file_before_work(RecorderState& state)
{
    state.guard.report_file_before_work = common::file_exists(state.path_of(common::kReportFileName));
}

} // namespace recorder
