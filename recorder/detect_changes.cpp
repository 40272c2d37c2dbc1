#include "recorder/detect_changes.h"

#include "common/file_tests.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "recorder/change_detection.h"
#include "recorder/config_pass.h"
#include "recorder/error_log.h"
#include "recorder/file_pass.h"
#include "recorder/folder_pass.h"
#include "recorder/report_block.h"
#include "recorder/take_snapshot.h"
#include "survey/report_file.h"
#include "ui/application.h"

#include <optional>

namespace recorder {

namespace detection {

BlockSteps block_steps(common::Settings const& settings)
{
    BlockSteps steps;
    steps.folders = settings.report_dirs_added || settings.report_dirs_removed || settings.report_files_added
        || settings.report_internet_activity;
    steps.new_files = settings.report_files_added || settings.report_internet_activity;
    steps.changes = settings.report_files_removed || settings.report_size_changes || settings.report_date_changes
        || settings.report_internet_activity;
    return steps;
}

bool UnreadableFolders::cover(std::string_view folder) const
{
    if (m_folders.empty())
        return false;
    for (auto slash = folder.find('\\'); slash != std::string_view::npos; slash = folder.find('\\', slash + 1)) {
        if (m_folders.count(std::string(folder.substr(0, slash + 1))))
            return true;
    }
    return false;
}

PassEnd ComparisonRun::expect(korvane::Result<void> const& result) const
{
    return result ? PassEnd::Done : expect(result.error());
}

PassEnd ComparisonRun::expect(korvane::Error const& error) const
{
    if (survey::is_end_of_snapshot(error))
        return PassEnd::SnapshotEnded;
    log(error);
    return PassEnd::Done;
}

PassEnd ComparisonRun::pump() const
{
    ui::do_events();
    return m_state.abandoned ? PassEnd::Abandoned : PassEnd::Done;
}

void ComparisonRun::log(korvane::Error const& error) const
{
    append_error_log(m_state, error);
}

void ComparisonRun::log_if_failed(korvane::Result<void> const& result) const
{
    if (!result)
        log(result.error());
}

namespace {

// The previous snapshot as far as it is read before the comparison: its
// stamp (the block's header) and its folder list. The rest is read from the
// run's open snapshot_in by the passes.
struct PreviousSnapshot {
    std::string stamp;
    survey::FolderList folders;
};

// A run given up by the guard leaves nothing of its own behind.
void abandon(RecorderState const& state)
{
    if (auto first_block = state.path_of(kFirstBlockWorkFile); common::file_exists(first_block))
        (void)platform::delete_file(first_block);
}

PassEnd walk(RecorderState& state, WalkFindings& found)
{
    // The previous snapshot is read once the walk is done; with a cold
    // disk it comes in while the folders are listed.
    platform::read_ahead(state.path_of(common::kSnapshotFileName));
    survey::WalkObservers observers;
    observers.pump = [] { ui::do_events(); };
    observers.stop = [&state] { return state.abandoned; };
    observers.files_seen = [&found](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
        found.listings.keep(folder, files);
    };
    observers.not_listed = [&state, &found](std::string const& folder, korvane::Error const& error) {
        // A folder gone since its parent was listed is simply gone.
        if (error.number == platform::kPathNotFound || error.number == platform::kFileNotFound)
            return;
        if (found.unreadable.add(folder))
            append_error_log(state,
                korvane::Error { error.number, "Folder passed over: " + error.description, folder, error.source });
    };
    observers.names_left_out = [&state](std::string const& folder, std::vector<std::string> const& names) {
        for (auto const& name : names)
            append_error_log(state, name_left_out(folder, name));
    };
    found.folders = survey::list_monitored_folders(state.settings.monitored_drives, state.install_folder, observers);
    if (state.abandoned)
        return PassEnd::Abandoned;
    found.listings.finish_keeping();
    return PassEnd::Done;
}

// The folder list up to "***", however long; nothing without its end.
std::optional<survey::FolderList> read_old_folders(platform::TextReader& snapshot)
{
    survey::FolderList folders;
    while (auto line = snapshot.read_line()) {
        if (platform::equals_ignoring_case(*line, survey::kFolderListEnd))
            return folders;
        folders.push_back(std::move(*line));
    }
    return std::nullopt;
}

// A file without its "***" line is not taken for a snapshot (a file that
// holds only a turn-off line, or one cut short inside its folder list):
// the run is then a first run. The folder list is read here, before any
// marker is written, and kept for the folder pass. The snapshot stays open
// in the run's state for the passes.
std::optional<PreviousSnapshot> open_previous_snapshot(RecorderState& state)
{
    auto path = state.path_of(common::kSnapshotFileName);
    if (!common::file_exists(path))
        return std::nullopt;
    auto opened = platform::TextReader::open(path);
    if (!opened) {
        append_error_log(state, opened.error());
        return std::nullopt;
    }
    state.snapshot_in = std::move(opened.value());
    auto stamp = survey::SnapshotReader(*state.snapshot_in).read_stamp();
    std::optional<survey::FolderList> folders;
    if (stamp)
        folders = read_old_folders(*state.snapshot_in);
    if (!folders) {
        state.close_all_files();
        return std::nullopt;
    }
    return PreviousSnapshot { std::move(*stamp), std::move(*folders) };
}

// The passes in the order of the block, each handed what those before it
// found; the first that does not end Done ends the comparison with its end.
PassEnd run_passes(ComparisonRun const& run, survey::FolderList old_folders, WalkFindings& walk)
{
    auto const steps = block_steps(run.settings());

    auto folders
        = folder_pass(run, std::move(old_folders), walk, steps.folders ? CompareFolders::Yes : CompareFolders::No);
    if (folders.end != PassEnd::Done)
        return folders.end;
    for (auto& folder : folders.carried_folders)
        walk.folders.push_back(std::move(folder));
    if (auto end = run.pump(); end != PassEnd::Done)
        return end;

    if (steps.new_files) {
        if (auto end = new_files_in_new_folders(run, std::move(folders.new_folders), walk.listings);
            end != PassEnd::Done)
            return end;
    }
    if (auto end = run.pump(); end != PassEnd::Done)
        return end;
    // The folder sections are read for the records, or only to carry the
    // entries of the folders passed over.
    auto end = steps.new_files || steps.changes || !walk.unreadable.empty()
        ? file_pass(run, walk, folders.old_folder_places, steps)
        : run.expect(run.snapshot().skip_to_files_end());
    if (end != PassEnd::Done)
        return end;
    if (auto end = run.pump(); end != PassEnd::Done)
        return end;

    if (auto end = config_pass(run); end != PassEnd::Done)
        return end;
    if (auto end = run.pump(); end != PassEnd::Done)
        return end;

    while (auto line = run.snapshot().next_turn_off_line())
        run.write_report(*line);
    return PassEnd::Done;
}

// The block's header, then the passes. A block that cannot be begun is not
// compared for: the report stays as it was.
PassEnd compare(ComparisonRun const& run, PreviousSnapshot previous, WalkFindings& walk)
{
    auto& state = run.state();
    run.log_if_failed(common::write_marker(state.path_of(common::kReportBusyMarker), state.clock()));
    auto header = survey::record_line(survey::RecordCode::RunHeader, previous.stamp);
    run.block().open(header);
    if (run.block().failed())
        return PassEnd::Done;
    run.write_report(header);
    return run_passes(run, std::move(previous.folders), walk);
}

} // namespace

} // namespace detection

std::optional<std::uint64_t> detect_changes(RecorderState& state)
{
    using namespace detection;
    WalkFindings walk_found(state.path_of(kListingWorkFile));
    if (walk(state, walk_found) == PassEnd::Abandoned) {
        abandon(state);
        return std::nullopt;
    }
    // Work files left by a run that was cut short are of no use now.
    for (auto name : { kRecordsWorkFile, kFirstBlockWorkFile }) {
        if (auto path = state.path_of(name); common::file_exists(path))
            (void)platform::delete_file(path);
    }
    auto previous = open_previous_snapshot(state);
    if (!previous) {
        take_snapshot(state, walk_found.folders, walk_found.listings);
        return std::nullopt;
    }
    ReportBlock block(state);
    // An incomplete snapshot ends the comparison: the records found so far
    // stay, and the block is closed as it stands.
    if (compare(ComparisonRun(state, block), std::move(*previous), walk_found) == PassEnd::Abandoned) {
        abandon(state);
        return std::nullopt;
    }
    auto start = block.close();
    if (start)
        take_snapshot(state, walk_found.folders, walk_found.listings);
    return start;
}

void delete_work_files(RecorderState const& state)
{
    for (auto name :
        { kListingWorkFile, detection::kRecordsWorkFile, detection::kFirstBlockWorkFile, kSnapshotWorkFile }) {
        if (auto path = state.path_of(name); common::file_exists(path))
            (void)platform::delete_file(path);
    }
}

} // namespace recorder
