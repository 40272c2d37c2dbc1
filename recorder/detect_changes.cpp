#include "recorder/detect_changes.h"

#include "common/file_tests.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "recorder/change_detection.h"
#include "recorder/take_snapshot.h"
#include "survey/report_file.h"
#include "ui/application.h"

#include <functional>

namespace recorder {

namespace detection {

namespace {

// Where the report's last block begins when its run header is `header`.
korvane::Result<std::optional<std::uint64_t>> last_block_under(std::string const& report, std::string const& header)
{
    auto reader = survey::ReportFileReader::open(report);
    if (!reader)
        return reader.error();
    std::optional<std::uint64_t> found;
    survey::ReportEntry entry;
    while (true) {
        auto at = reader->position();
        if (!reader->next(entry))
            break;
        if (entry.kind == survey::ReportEntryKind::RunHeader)
            found = platform::equals_ignoring_case(entry.line, header) ? std::optional(at) : std::nullopt;
    }
    return found;
}

} // namespace

void ChangeDetection::run()
{
    if (walk() == PassEnd::Abandoned)
        return abandon();
    // Work files left by a run that was cut short are of no use now.
    for (auto name : { kRecordsWorkFile, kFirstBlockWorkFile }) {
        if (auto path = m_state.path_of(name); common::file_exists(path))
            (void)platform::delete_file(path);
    }
    if (!open_previous_snapshot()) {
        take_snapshot(m_state, m_listings);
        return;
    }
    switch (compare()) {
    case PassEnd::Abandoned:
        return abandon();
    case PassEnd::SnapshotEnded:
        // The records found so far stay; the files are closed below.
        m_spool.reset();
        break;
    case PassEnd::Done:
        break;
    }
    finish();
}

void ChangeDetection::abandon()
{
    m_spool.reset();
    if (auto first_block = m_state.path_of(kFirstBlockWorkFile); common::file_exists(first_block))
        (void)platform::delete_file(first_block);
}

PassEnd ChangeDetection::walk()
{
    // The previous snapshot is read once the walk is done; with a cold
    // disk it comes in while the folders are listed.
    platform::read_ahead(m_state.path_of(common::kSnapshotFileName));
    survey::WalkObservers observers;
    observers.pump = [] { ui::do_events(); };
    observers.stop = [this] { return m_state.abandoned; };
    observers.files_seen = [this](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
        m_listings.keep(folder, files);
    };
    observers.not_listed = [this](std::string const& folder, korvane::Error const& error) {
        // A folder gone since its parent was listed is simply gone.
        if (error.number == platform::kPathNotFound || error.number == platform::kFileNotFound)
            return;
        if (m_unreadable_folders.insert(folder).second)
            log(korvane::Error { error.number, "Folder passed over: " + error.description, folder, error.source });
    };
    observers.names_left_out = [this](std::string const& folder, std::vector<std::string> const& names) {
        for (auto const& name : names)
            log(name_left_out(folder, name));
    };
    m_state.current_folders
        = survey::list_monitored_folders(m_settings.monitored_drives, m_state.install_folder, observers);
    if (m_state.abandoned)
        return PassEnd::Abandoned;
    m_listings.finish_keeping();
    return PassEnd::Done;
}

// A file without its "***" line is not taken for a snapshot (a file that
// holds only a turn-off line, or one cut short inside its folder list):
// the run is then a first run. The folder list is read here, before any
// marker is written, and kept for the folder comparison.
bool ChangeDetection::open_previous_snapshot()
{
    auto path = m_state.path_of(common::kSnapshotFileName);
    if (!common::file_exists(path))
        return false;
    auto opened = platform::TextReader::open(path);
    if (!opened) {
        log(opened.error());
        return false;
    }
    m_state.snapshot_in = std::move(opened.value());
    survey::SnapshotReader snapshot(*m_state.snapshot_in);
    auto stamp = snapshot.read_stamp();
    if (!stamp || !read_old_folders()) {
        m_state.close_all_files();
        m_old_folders = survey::FolderList();
        return false;
    }
    m_stamp = std::move(*stamp);
    return true;
}

// The folder list up to "***", however long.
bool ChangeDetection::read_old_folders()
{
    while (auto line = m_state.snapshot_in->read_line()) {
        if (platform::equals_ignoring_case(*line, survey::kFolderListEnd))
            return true;
        m_old_folders.push_back(std::move(*line));
    }
    return false;
}

PassEnd ChangeDetection::compare()
{
    log_if_failed(common::write_marker(m_state.path_of(common::kReportBusyMarker), *m_state.clock));
    open_report();
    if (m_report_failed)
        return PassEnd::Done;
    write_report(survey::record_line(survey::RecordCode::RunHeader, m_stamp));

    bool folder_step = m_settings.report_dirs_added || m_settings.report_dirs_removed || m_settings.report_files_added
        || m_settings.report_internet_activity;
    m_new_files_step = m_settings.report_files_added || m_settings.report_internet_activity;
    m_changes_step = m_settings.report_files_removed || m_settings.report_size_changes || m_settings.report_date_changes
        || m_settings.report_internet_activity;

    // The passes in the order of the block; the first that does not end Done
    // ends the comparison with its end.
    std::function<PassEnd()> const passes[] = {
        [&] { return pair_and_compare_folders(folder_step); },
        [&] { return pump(); },
        [&] { return m_new_files_step ? new_files_in_new_folders() : PassEnd::Done; },
        [&] { return pump(); },
        [&] {
            // The folder sections are read for the records, or only to carry
            // the entries of the folders passed over.
            if (m_new_files_step || m_changes_step || !m_unreadable_folders.empty())
                return compare_files();
            return expect(snapshot().skip_to_files_end());
        },
        [&] { return pump(); },
        [&] { return compare_config_files(); },
        [&] { return pump(); },
    };
    for (auto const& pass : passes) {
        if (auto end = pass(); end != PassEnd::Done)
            return end;
    }
    while (auto line = snapshot().next_turn_off_line())
        write_report(*line);
    return PassEnd::Done;
}

// The backup copy first, then the report opened for appending.
void ChangeDetection::open_report()
{
    auto report = m_state.path_of(common::kReportFileName);
    auto backup = m_state.path_of(common::kReportBackupName);
    if (common::file_exists(backup))
        log_if_failed(platform::delete_file(backup));
    m_had_report = common::file_exists(report);
    if (m_had_report) {
        auto copied = platform::copy_file(report, backup);
        if (!copied) {
            // Without a backup a failing write could not be undone: the
            // block is not begun (see finish()).
            log(copied.error());
            m_report_failed = true;
            return;
        }
        if (!drop_block_of_same_run(report))
            return;
        auto size = platform::file_size(report);
        if (!size) {
            log(size.error());
            m_report_failed = true;
            return;
        }
        m_block_start = static_cast<std::uint64_t>(*size);
    } else {
        report = m_state.path_of(kFirstBlockWorkFile);
    }
    auto mode = m_had_report ? platform::TextWriter::Mode::Append : platform::TextWriter::Mode::Create;
    auto out = platform::TextWriter::open(report, mode);
    if (!out) {
        log(out.error());
        m_report_failed = true;
        return;
    }
    m_state.report_out = std::move(out.value());
}

// A block is written at most once for a previous snapshot. A run killed
// after its block and before its new snapshot left that block at the end
// of the report; this run compares with the same snapshot and would write
// the same header, so its block takes the old one's place instead of
// following it. The backup holds the old block until this one is whole.
bool ChangeDetection::drop_block_of_same_run(std::string const& report)
{
    auto same_run = last_block_under(report, survey::record_line(survey::RecordCode::RunHeader, m_stamp));
    korvane::Result<void> cut;
    if (!same_run)
        cut = same_run.error();
    else if (*same_run)
        cut = platform::truncate_file(report, static_cast<std::int64_t>(**same_run));
    if (!cut) {
        log(cut.error());
        m_report_failed = true;
    }
    return cut.ok();
}

void ChangeDetection::finish()
{
    // A write that failed is logged once the report is put back: on a
    // full disk the room the half block took is then free for the entry.
    std::optional<korvane::Error> write_failure;
    if (m_state.report_out) {
        auto closed = m_state.report_out->close();
        m_state.report_out.reset();
        if (!closed) {
            write_failure = closed.error();
            m_report_failed = true;
        }
    }
    m_state.close_all_files();
    auto marker = m_state.path_of(common::kReportBusyMarker);
    auto backup = m_state.path_of(common::kReportBackupName);
    auto first_block = m_state.path_of(kFirstBlockWorkFile);
    if (!m_had_report && !m_report_failed) {
        auto placed = platform::rename_file(first_block, m_state.path_of(common::kReportFileName));
        if (!placed) {
            log(placed.error());
            m_report_failed = true;
        }
    }
    if (m_report_failed) {
        // The block could not be written whole. The report is put back as it
        // was before this run and the previous snapshot is kept, so that the
        // next run finds the same changes again under the same header.
        auto report = m_state.path_of(common::kReportFileName);
        korvane::Result<void> restored;
        if (m_had_report)
            restored = common::file_exists(backup) ? platform::rename_file(backup, report) : korvane::Result<void>();
        else if (common::file_exists(first_block))
            restored = platform::delete_file(first_block);
        if (write_failure)
            log(*write_failure);
        if (!restored) {
            // The marker and the backup stay for the next start to put back.
            log(restored.error());
            return;
        }
        if (common::file_exists(marker))
            log_if_failed(platform::delete_file(marker));
        return;
    }
    if (common::file_exists(marker))
        log_if_failed(platform::delete_file(marker));
    if (common::file_exists(backup))
        log_if_failed(platform::delete_file(backup));
    m_state.block_written_at = m_block_start;
    take_snapshot(m_state, m_listings);
}

// A failed read of the snapshot: its end ends the comparison, anything
// else is logged and the comparison goes on.
PassEnd ChangeDetection::expect(korvane::Result<void> const& result)
{
    return result ? PassEnd::Done : expect(result.error());
}

PassEnd ChangeDetection::expect(korvane::Error const& error)
{
    if (survey::is_end_of_snapshot(error))
        return PassEnd::SnapshotEnded;
    log(error);
    return PassEnd::Done;
}

// Lets window events run; the guard may abandon the run meanwhile.
PassEnd ChangeDetection::pump()
{
    ui::do_events();
    return m_state.abandoned ? PassEnd::Abandoned : PassEnd::Done;
}

void ChangeDetection::log_if_failed(korvane::Result<void> const& result)
{
    if (!result)
        log(result.error());
}

// A failing write is kept by the writer and reported when it is closed.
void ChangeDetection::write_report(std::string const& line)
{
    if (m_state.report_out)
        (void)m_state.report_out->write_line(line);
}

} // namespace detection

void detect_changes(RecorderState& state)
{
    detection::ChangeDetection(state).run();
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
