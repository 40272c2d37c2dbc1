#include "recorder/run_sequence.h"

#include "common/direct_search_form.h"
#include "common/file_tests.h"
#include "common/install_folders.h"
#include "common/program_files.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/folder_lock.h"
#include "platform/machine.h"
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

// One recorder per machine: the install folder itself is locked for the life
// of the program. A second recorder (a second StartUp entry, a start while one
// is resident) ends at once; the only file it touches is "Error.log", to say why.
// A folder that cannot be locked for another reason (it does not exist) is left
// to the settings reader, which explains a missing installation.
bool lock_install_folder(RecorderState const& state, platform::FolderLock& lock)
{
    auto locked = platform::lock_folder(state.install_folder);
    if (locked) {
        lock = std::move(locked.value());
        return true;
    }
    if (locked.error().number != platform::kFileAlreadyOpen)
        return true;
    korvane::Error busy = locked.error();
    busy.description = "Another Korvane Recorder is already running; this one ends without recording";
    append_error_log(state, busy);
    return false;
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

int run_recorder(platform::Clock const& clock)
{
    auto& state = recorder_state();
    state.clock = &clock;
    state.install_folder = common::find_install_folder();
    state.windows_folder = common::windows_folder();
    platform::FolderLock lock;
    if (!lock_install_folder(state, lock))
        return 0;
    state.debug = platform::is_file(state.path_of(common::kDebugSwitchFile));

    // The guard is active from here on, for the whole life of the program.
    common::DirectSearchForm form;
    attach_shutdown_guard(form, state);

    if (!common::read_settings_or_explain(state.install_folder, common::SettingsReader::Recorder, state.settings)) {
        ui::set_host_close_target(nullptr);
        return 0;
    }

    recover_interrupted_run(state);
    delete_stale_markers(state);
    note_report_file_before_work(state);

    float start = 0;
    if (state.debug)
        start = seconds_since_midnight_now(clock);

    detect_changes(state);
    // The block is whole in "Report.dat" and the new snapshot is written:
    // the run is final, and now it may leave the machine.
    if (state.block_written_at && !state.abandoned)
        send_block_to_journal(state, *state.block_written_at, platform::machine(), host_journal());

    if (state.settings.auto_purge_days != 0 && common::file_exists(state.path_of(common::kReportFileName)))
        purge_old_runs(state, clock);

    state.current_folders.clear();
    state.current_folders.shrink_to_fit();

    if (state.debug)
        show_timing(clock, start);

    if (state.safe_now)
        close_safe_now_window(state);

    if (state.settings.record_turn_off_times) {
        // Resident: nothing runs until a close request that the guard allows,
        // which ends the program.
        ui::idle_until([&form] { return form.closed(); });
        return 0;
    }
    close_direct_search_form(form);
    return 0;
}

} // namespace recorder
