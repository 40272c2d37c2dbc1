#include "recorder/run_sequence.h"

#include "common/direct_search_form.h"
#include "common/explain_settings.h"
#include "common/file_tests.h"
#include "common/install_folders.h"
#include "common/program_files.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/folder_lock.h"
#include "platform/machine.h"
#include "platform/windows_path.h"
#include "recorder/detect_changes.h"
#include "recorder/error_log.h"
#include "recorder/journal_run.h"
#include "recorder/purge_old_runs.h"
#include "recorder/recorder_state.h"
#include "recorder/shutdown_guard.h"
#include "ui/application.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace recorder {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr int kWriterLockWaitMilliseconds = 10 * 60 * 1000;

// The install folder is opened once, here: every later path in it goes
// through this descriptor. A folder that cannot be opened (it does not
// exist) is left to the settings reader, which explains a missing
// installation.
void open_install_folder(RecorderState& state)
{
    auto opened = platform::open_folder_lock(state.install_folder);
    if (opened)
        state.install_lock = std::move(opened.value());
}

// One recorder per machine, for the life of the program. A second recorder (a
// second StartUp entry, a start while one is resident) ends at once; the only
// file it touches is "Error.log", to say why.
bool claim_recorder(RecorderState const& state, platform::ProgramClaim& claim)
{
    if (!state.install_lock.is_open())
        return true;
    auto claimed = platform::claim_program(state.install_folder, "ORNREC");
    if (claimed) {
        claim = std::move(claimed.value());
        return true;
    }
    if (claimed.error().number != platform::kFileAlreadyOpen)
        return true;
    korvane::Error busy = claimed.error();
    busy.description = "Another Korvane Recorder is already running; this one ends without recording";
    append_error_log(state, busy);
    return false;
}

// The data files are written by one program at a time: a purge or a save of
// the viewer, or the uninstaller, ends first. The wait lets close requests
// through; a holder that does not let go within the window ends this run
// without recording (the next log-on records the changes).
bool take_writer_lock(RecorderState& state)
{
    // The settings were read, so the folder is there: opened now if its name
    // stood for something else at the start (a link put in its place for a
    // moment). Never written by name: a folder that cannot be held is left
    // alone.
    if (!state.install_lock.is_open())
        open_install_folder(state);
    if (!state.install_lock.is_open())
        return false;
    auto taken = state.install_lock.take_waiting(kWriterLockWaitMilliseconds, [] { ui::do_events(); });
    if (taken)
        return true;
    korvane::Error busy = taken.error();
    busy.path = state.install_folder;
    if (busy.number == platform::kFileAlreadyOpen)
        busy.description = "The data files stayed in use by another Korvane program; this run ends without recording";
    append_error_log(state, busy);
    return false;
}

// A settings file that is a link is not read (nothing is read through a
// link): the reason goes to "Error.log", as the recorder has no other voice.
void note_settings_link(RecorderState const& state)
{
    auto host = platform::resolve(state.path_of(common::kSettingsFileName));
    if (host && host->is_link)
        append_error_log(state,
            korvane::Error { platform::kPathFileAccessError, "The settings file is a symbolic link and is not read",
                state.path_of(common::kSettingsFileName), "Korvane" });
}

// The work files that a killed run of this program left: only the
// recorder's own names, only in the install folder. Run after the repair of
// an interrupted run, which uses the backups, and with the lock held, so no
// other program's work is among them.
void remove_leftover_work_files(RecorderState const& state)
{
    delete_work_files(state);
    for (auto name : { common::kReportBackupName, common::kSnapshotBackupName, common::kReportPurgeName }) {
        auto path = state.path_of(name);
        if (common::file_exists(path))
            (void)platform::delete_file(path);
    }
    platform::remove_abandoned_copies(state.install_folder);
}

// A run that stopped without the guard (power loss, kill) left its marker and
// the backup of the file it was writing: the backup takes the place of the
// half-written file, as the guard would have done.
void recover_interrupted_run(RecorderState const& state)
{
    struct Pair {
        char const* marker;
        char const* backup;
        char const* file;
    };
    for (auto pair : { Pair { common::kReportBusyMarker, common::kReportBackupName, common::kReportFileName },
             Pair { common::kSnapshotBusyMarker, common::kSnapshotBackupName, common::kSnapshotFileName } }) {
        auto backup = state.path_of(pair.backup);
        if (common::file_exists(state.path_of(pair.marker)) && common::file_exists(backup))
            (void)platform::rename_file(backup, state.path_of(pair.file));
    }
}

void delete_stale_markers(RecorderState const& state)
{
    for (auto name : { common::kReportBusyMarker, common::kSnapshotBusyMarker }) {
        auto marker = state.path_of(name);
        if (common::file_exists(marker))
            (void)platform::delete_file(marker);
    }
}

float seconds_since_midnight_now(platform::Clock const& clock)
{
    return static_cast<float>(platform::seconds_since_midnight(clock.now()));
}

// A number as a general number shows it: only the decimals it needs, no
// thousands separator, single precision.
std::string general_number(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    std::string result = text;
    if (result.find('e') == std::string::npos)
        return result;
    std::snprintf(text, sizeof text, "%.10f", static_cast<double>(value));
    result = text;
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

void show_timing(platform::Clock const& clock, float start)
{
    float elapsed = seconds_since_midnight_now(clock) - start;
    // A run across midnight would otherwise show a negative time.
    if (elapsed < 0)
        elapsed += static_cast<float>(kSecondsPerDay);
    ui::message_box("Korvane Recorder is finished recording data. Time was " + general_number(elapsed) + " seconds.",
        ui::Buttons::Ok, ui::Icon::Critical, "Korvane Recorder");
}

} // namespace

// The order of writes at the end of a run, and what a power cut between two
// of them leaves. Every step below is done with the machine's lock held; a
// file "written whole" goes to a work file, is flushed to disk, and is then
// renamed into place, the folder flushed after the rename.
//  1. "cr.txt" is written whole.
//  2. "Report.dat" is copied to "Report.tmp" (written whole).
//  3. A block under this run's header at the end of the report (left by a run
//     killed after its block) is cut away, flushed.
//  4. The block is appended to "Report.dat" and flushed when closed; the first
//     block of all goes to "Report.wrk" instead, flushed, then renamed to
//     "Report.dat".
//  5. "cr.txt" is removed, then "Report.tmp".
//  6. "cs.txt" is written whole; "Snapshot.dat" is copied to "Snapshot.tmp".
//  7. The new snapshot goes to "Snapshot.wrk", flushed, and is renamed over
//     "Snapshot.dat" (a reader finds the old snapshot or the new one).
//  8. "cs.txt" is removed, then "Snapshot.tmp".
//  9. With an automatic purge, "Report.new" is written whole over "Report.dat".
// A cut in 1 to 4 leaves "cr.txt" beside "Report.tmp": the next start puts the
// backup back in place of the report, and that run writes the block again,
// once. A cut in 5 to 8 leaves the block in the report and the previous
// snapshot in place (with "cs.txt" and "Snapshot.tmp", the start puts the
// backup back): the next run compares with the same snapshot, and its block,
// under the same header, takes the place of the one it finds at the end. A cut
// in 9 leaves "Report.new" beside a whole report. Whatever work file a cut
// leaves ("Listing.tmp", "Records.tmp", "Report.wrk", "Snapshot.wrk",
// "Report.new", a copy's hidden work file) goes at the next start, after the
// repair: nothing is lost, nothing reported twice.
int run_recorder(RecorderState& state)
{
    auto const& clock = state.clock();
    state.install_folder = common::find_install_folder();
    state.windows_folder = common::windows_folder();
    open_install_folder(state);
    platform::ProgramClaim claim;
    if (!claim_recorder(state, claim))
        return 0;
    state.debug = platform::is_file(state.path_of(common::kDebugSwitchFile));

    // The guard is active from here on, for the whole life of the program.
    common::DirectSearchForm form;
    attach_shutdown_guard(form, state);

    note_settings_link(state);
    if (!common::read_settings_or_explain(state.install_folder, common::SettingsReader::Recorder, state.settings)) {
        ui::set_host_close_target(nullptr);
        return 0;
    }
    if (!take_writer_lock(state)) {
        ui::set_host_close_target(nullptr);
        return 0;
    }

    recover_interrupted_run(state);
    delete_stale_markers(state);
    remove_leftover_work_files(state);
    note_report_file_before_work(state);

    float start = 0;
    if (state.debug)
        start = seconds_since_midnight_now(clock);

    auto const block_start = detect_changes(state);
    // The block is whole in "Report.dat" and the new snapshot is written:
    // the run is final, and now it may leave the machine.
    if (block_start && !state.abandoned)
        send_block_to_journal(state, *block_start, platform::machine(), host_journal());

    if (state.settings.auto_purge_days != 0 && common::file_exists(state.path_of(common::kReportFileName)))
        purge_old_runs(state);

    // The data files are whole: other programs may write them now.
    state.install_lock.release();

    if (state.debug)
        show_timing(clock, start);

    if (state.guard.safe_now_shown)
        close_safe_now_window(state);

    if (state.settings.record_turn_off_times) {
        // Resident: nothing runs until a close request that the guard allows,
        // which ends the program.
        ui::idle_until([&form] { return form.closed(); });
        return 0;
    }
    close_direct_search_form(form, state);
    return 0;
}

} // namespace recorder
