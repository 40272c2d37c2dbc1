#include "recorder/detect_changes.h"

#include "common/file_tests.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "survey/change_details.h"
#include "survey/classification.h"
#include "survey/config_compare.h"
#include "recorder/error_log.h"
#include "recorder/folder_listings.h"
#include "survey/name_pairing.h"
#include "survey/snapshot_file.h"
#include "survey/report_file.h"
#include "recorder/take_snapshot.h"
#include "ui/application.h"

#include <unordered_map>
#include <unordered_set>

namespace recorder {

namespace {

// The "E" and "F" records of a run wait here while the "D" records, which
// come before them in the block, are still being found.
constexpr std::string_view kRecordsWorkFile = "Records.tmp";
// The first block of all is written here and becomes "Report.dat" only when it
// is whole: with no earlier report there is no backup copy to put back.
constexpr std::string_view kFirstBlockWorkFile = "Report.wrk";

// How a pass of the comparison ended.
enum class PassEnd {
    Done,
    SnapshotEnded, // reading went past the end of the snapshot: the block ends as it stands
    Abandoned,     // the guard closed the files and put the backups back: stop at once
};

// Goes on to the next statement only when `pass` is Done.
#define KORVANE_PASS(pass)                                   \
    do {                                                      \
        if (auto const end_ = (pass); end_ != PassEnd::Done)  \
            return end_;                                      \
    } while (false)

using FoldedSet = std::unordered_set<std::string>;

// Where the report's last block begins when its run header is `header`.
korvane::Result<std::optional<std::uint64_t>> last_block_under(std::string const& report, std::string const& header)
{
    auto reader = ReportFileReader::open(report);
    if (!reader)
        return reader.error();
    std::optional<std::uint64_t> found;
    ReportEntry entry;
    while (true) {
        auto at = reader->position();
        if (!reader->next(entry))
            break;
        if (entry.kind == ReportEntryKind::RunHeader)
            found = platform::equals_ignoring_case(entry.line, header) ? std::optional(at) : std::nullopt;
    }
    return found;
}

// An entry of the snapshot's folder sections.
struct OldFile {
    std::string path;
    std::string size;
    std::string date;
};

// What is known now of a file that the snapshot lists.
struct CurrentFile {
    bool exists = false;
    bool listed = false;     // size and date come from the folder's listing
    std::int64_t size = -1;
    std::string date;
};

class ChangeDetection {
public:
    explicit ChangeDetection(RecorderState& state)
        : m_state(state)
        , m_settings(state.settings)
        , m_listings(state.path_of(kListingWorkFile))
    {
    }

    void run()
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
            m_records.clear();
            drop_records_work_file();
            break;
        case PassEnd::Done:
            break;
        }
        finish();
    }

    void abandon()
    {
        drop_records_work_file();
        if (auto first_block = m_state.path_of(kFirstBlockWorkFile); common::file_exists(first_block))
            (void)platform::delete_file(first_block);
    }

private:
    // ---- Steps 1 and 2: the walk, and whether there is a snapshot.

    PassEnd walk()
    {
        // The previous snapshot is read once the walk is done; with a cold
        // disk it comes in while the folders are listed.
        platform::read_ahead(m_state.path_of(common::kSnapshotFileName));
        auto stop = [this] { return m_state.abandoned; };
        auto keep = [this](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
            m_listings.keep(folder, files);
        };
        auto note_left_out = [this](std::string const& folder, std::vector<std::string> const& names) {
            for (auto const& name : names)
                log(name_left_out(folder, name));
        };
        m_state.current_folders
            = list_monitored_folders(m_settings.monitored_drives, m_state.install_folder, stop, keep, note_left_out);
        if (m_state.abandoned)
            return PassEnd::Abandoned;
        m_listings.finish_keeping();
        return PassEnd::Done;
    }

    // A file without its "***" line is not taken for a snapshot (a file that
    // holds only a turn-off line, or one cut short inside its folder list):
    // the run is then a first run. The folder list is read here, before any
    // marker is written, and kept for the folder comparison.
    bool open_previous_snapshot()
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
        SnapshotReader snapshot(*m_state.snapshot_in);
        auto stamp = snapshot.read_stamp();
        if (!stamp || !read_old_folders()) {
            m_state.close_all_files();
            m_old_folders = FolderList();
            return false;
        }
        m_stamp = std::move(*stamp);
        return true;
    }

    // A valid snapshot never lists more folders than a walk can find; lines
    // beyond that are read past, not kept.
    bool read_old_folders()
    {
        while (auto line = m_state.snapshot_in->read_line()) {
            if (platform::equals_ignoring_case(*line, kFolderListEnd))
                return true;
            if (m_old_folders.size() < kFolderLimit)
                m_old_folders.push_back(std::move(*line));
        }
        return false;
    }

    // ---- Steps 3 to 12.

    PassEnd compare()
    {
        log_if_failed(common::write_marker(m_state.path_of(common::kReportBusyMarker), *m_state.clock));
        open_report();
        if (m_report_failed)
            return PassEnd::Done;
        write_report(record_line(RecordCode::RunHeader, m_stamp));

        bool folder_step = m_settings.report_dirs_added || m_settings.report_dirs_removed
            || m_settings.report_files_added || m_settings.report_internet_activity;
        m_new_files_step = m_settings.report_files_added || m_settings.report_internet_activity;
        m_changes_step = m_settings.report_files_removed || m_settings.report_size_changes
            || m_settings.report_date_changes || m_settings.report_internet_activity;

        pair_old_folders();
        if (folder_step)
            KORVANE_PASS(compare_folders());
        m_old_folders = FolderList();
        m_folder_pairs = NamePairs();
        KORVANE_PASS(pump());
        if (m_new_files_step)
            KORVANE_PASS(new_files_in_new_folders());
        KORVANE_PASS(pump());
        if (m_new_files_step || m_changes_step)
            KORVANE_PASS(compare_files());
        else
            KORVANE_PASS(expect(snapshot().skip_to_files_end()));
        KORVANE_PASS(pump());
        KORVANE_PASS(compare_config_files());
        KORVANE_PASS(pump());
        while (auto line = snapshot().next_turn_off_line())
            write_report(*line);
        return PassEnd::Done;
    }

    // Step 5: the backup copy first, then the report opened for appending.
    void open_report()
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
    bool drop_block_of_same_run(std::string const& report)
    {
        auto same_run = last_block_under(report, record_line(RecordCode::RunHeader, m_stamp));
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

    // ---- Step 6: folders added and removed.

    // The snapshot's folders paired with this walk's, exact first (pair_names).
    // The file steps keep what they need of it: the spelling this walk found
    // for an old folder spelt in another letter case, and the old folders whose
    // name, ignoring case, this walk gave to another folder (a case sibling
    // that is gone: a lookup ignoring case would find the sibling).
    void pair_old_folders()
    {
        auto const& current = m_state.current_folders;
        m_folder_pairs = pair_names(std::vector<std::string_view>(m_old_folders.begin(), m_old_folders.end()),
                                    std::vector<std::string_view>(current.begin(), current.end()));
        FoldedSet current_folded;
        current_folded.reserve(current.size());
        for (auto const& folder : current)
            current_folded.insert(platform::to_lower_ascii(folder));
        for (std::size_t x = 0; x < m_old_folders.size(); ++x) {
            auto const& folder = m_old_folders[x];
            if (auto index = m_folder_pairs.current_of_stored[x]) {
                if (current[*index] != folder)
                    m_respelt_folders.emplace(folder, current[*index]);
            } else if (current_folded.count(platform::to_lower_ascii(folder))) {
                m_gone_siblings.insert(folder);
            }
        }
    }

    PassEnd compare_folders()
    {
        auto const& current = m_state.current_folders;
        auto const& old = m_old_folders;
        std::size_t n = std::min(current.size(), old.size());
        // Positions count from 1; 0 means the lists are taken as equal.
        std::size_t first_difference = current.size() != old.size() ? n : 0;
        for (std::size_t x = 1; x <= n; ++x) {
            KORVANE_PASS(pump());
            if (!platform::equals_ignoring_case(old[x - 1], current[x - 1])) {
                first_difference = x;
                break;
            }
        }
        if (first_difference == 0)
            return PassEnd::Done;

        auto const& pairs = m_folder_pairs;
        for (std::size_t x = first_difference - 1; x < current.size(); ++x) {
            KORVANE_PASS(pump());
            if (pairs.current_taken[x])
                continue;
            auto const& folder = current[x];
            m_new_folders.push_back(folder);
            if (m_settings.report_dirs_added && !ignored_temp(folder))
                write_report(record_line(RecordCode::NewFolder, folder));
        }
        if (!m_settings.report_dirs_removed)
            return PassEnd::Done;
        // A folder that this walk found exists; only the others are tested on disk.
        for (std::size_t x = first_difference - 1; x < old.size(); ++x) {
            KORVANE_PASS(pump());
            if (pairs.current_of_stored[x])
                continue;
            auto const& folder = old[x];
            bool gone = m_gone_siblings.count(folder) != 0 || folder_is_gone(folder);
            if (!gone || ignored_temp(folder))
                continue;
            write_report(record_line(RecordCode::RemovedFolder, folder));
        }
        return PassEnd::Done;
    }

    // The files of an old folder as listed now, found as this walk found the folder.
    korvane::Result<FileListing> files_of_old_folder(std::string const& folder)
    {
        if (m_gone_siblings.count(folder))
            return platform::make_error(platform::kPathNotFound, folder);
        if (auto it = m_respelt_folders.find(folder); it != m_respelt_folders.end())
            return m_listings.files_of(it->second);
        return m_listings.files_of(folder);
    }

    // A folder whose existence cannot be tested (a name that no folder can
    // have) is logged and not taken as removed. A folder on a drive that
    // cannot be opened at all (its mapping points nowhere, no medium) is gone
    // with the drive, as the drive's files are: the removal of its tree is
    // reported whole, and the tree comes back as added with the drive. Such a
    // drive is logged once.
    bool folder_is_gone(std::string const& folder)
    {
        if (common::folder_exists(folder))
            return false;
        auto host = platform::resolve(folder);
        if (host)
            return !host->exists;
        auto number = host.error().number;
        if (number == platform::kPathNotFound)
            return true;
        if (number == platform::kDiskNotReady) {
            if (m_drives_not_ready.insert(platform::to_lower_ascii(folder.substr(0, 1))).second)
                log(host.error());
            return true;
        }
        log(host.error());
        return false;
    }

    // ---- Steps 7a and 8, new folders: every file is new.

    PassEnd new_files_in_new_folders()
    {
        for (auto const& folder : m_new_folders) {
            bool all_files = m_settings.report_files_added;
            if (all_files && ignored_temp(folder))
                continue;
            auto files = m_listings.files_of(folder);
            if (!files)
                continue;
            for (auto const& file : *files) {
                auto path = folder + file.name;
                if (!all_files && !is_internet_file(path))
                    continue;
                KORVANE_PASS(pump());
                write_report(record_line(RecordCode::FileInNewFolder, path));
            }
        }
        m_new_folders = FolderList();
        return PassEnd::Done;
    }

    // ---- Steps 7b, 8 and 10 in one pass over the snapshot's folder sections.
    // The new files of each old folder ("D") and its removed and changed files
    // ("E", "F") come from the same listing; the "E" and "F" records wait in a
    // work file, since every "D" record of the run comes before them.

    PassEnd compare_files()
    {
        if (m_new_files_step && m_changes_step)
            open_records_work_file();
        SnapshotItem item;
        std::string folder;
        bool has_header = false;
        std::vector<OldFile> files;
        while (true) {
            KORVANE_PASS(expect(snapshot().next_item(item)));
            KORVANE_PASS(pump());
            if (item.kind == SnapshotItem::Kind::File) {
                files.push_back({ std::move(item.path), std::move(item.size), std::move(item.date) });
                continue;
            }
            KORVANE_PASS(old_folder_done(folder, has_header, files));
            if (item.kind == SnapshotItem::Kind::End)
                break;
            folder = std::move(item.path);
            has_header = true;
            files.clear();
        }
        append_waiting_records();
        return PassEnd::Done;
    }

    PassEnd old_folder_done(std::string const& folder, bool has_header, std::vector<OldFile> const& files)
    {
        bool wants_new = m_new_files_step && has_header;
        bool wants_changes = m_changes_step && !files.empty();
        if (!wants_new && !wants_changes)
            return PassEnd::Done;
        FolderFiles current;
        if (has_header)
            current = folder_files(folder, files);
        if (wants_new)
            KORVANE_PASS(new_files_in_old_folder(folder, current));
        if (wants_changes)
            removed_and_changed_files(files, current);
        return PassEnd::Done;
    }

    // An old folder's files as listed now, paired with the files the snapshot
    // lists directly in it.
    struct FolderFiles {
        korvane::Result<FileListing> listing = korvane::Error {};
        NamePairs pairs;
        std::vector<std::optional<std::size_t>> old_in_folder; // per old file: its place among the names paired
    };

    FolderFiles folder_files(std::string const& folder, std::vector<OldFile> const& old_files)
    {
        FolderFiles current;
        current.listing = files_of_old_folder(folder);
        if (!current.listing)
            return current;
        std::vector<std::string_view> stored;
        current.old_in_folder.assign(old_files.size(), std::nullopt);
        for (std::size_t i = 0; i < old_files.size(); ++i) {
            std::string_view path(old_files[i].path);
            bool in_folder = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
                && path.find('\\', folder.size()) == std::string_view::npos;
            if (!in_folder)
                continue;
            current.old_in_folder[i] = stored.size();
            stored.push_back(path.substr(folder.size()));
        }
        std::vector<std::string_view> names;
        names.reserve(current.listing->size());
        for (auto const& file : *current.listing)
            names.push_back(file.name);
        current.pairs = pair_names(stored, names);
        return current;
    }

    PassEnd new_files_in_old_folder(std::string const& folder, FolderFiles const& current)
    {
        bool all_files = m_settings.report_files_added;
        if (all_files && ignored_temp(folder))
            return PassEnd::Done;
        // A folder that cannot be listed has no current files; nothing is logged.
        if (!current.listing)
            return PassEnd::Done;
        auto const& listing = *current.listing;
        for (std::size_t i = 0; i < listing.size(); ++i) {
            if (current.pairs.current_taken[i])
                continue;
            auto const& file = listing[i];
            auto path = folder + file.name;
            if (all_files) {
                // The temporary test looks at the name alone here.
                if (ignored_temp(file.name) || is_swap_or_registry_file(path, m_state.windows_folder))
                    continue;
            } else if (!is_internet_file(path)) {
                continue;
            }
            KORVANE_PASS(pump());
            write_report(record_line(RecordCode::NewFile, path));
        }
        return PassEnd::Done;
    }

    // The folder's listing answers for the files directly in it; a path that
    // is not folder + name, or a folder that could not be listed for another
    // reason than its absence, is asked about file by file.
    void removed_and_changed_files(std::vector<OldFile> const& old_files, FolderFiles const& current)
    {
        bool listed = current.listing.ok();
        bool folder_gone = !listed && current.listing.error().number == platform::kPathNotFound;
        for (std::size_t i = 0; i < old_files.size(); ++i) {
            auto const& old = old_files[i];
            CurrentFile now;
            bool in_folder = i < current.old_in_folder.size() && current.old_in_folder[i];
            if (in_folder && listed) {
                if (auto index = current.pairs.current_of_stored[*current.old_in_folder[i]])
                    now = from_listing((*current.listing)[*index]);
            } else if (in_folder && folder_gone) {
                now.exists = false;
            } else {
                now.exists = common::file_exists(old.path);
            }
            compare_file(old, now);
        }
    }

    static CurrentFile from_listing(ListedFile const& file)
    {
        CurrentFile current;
        current.exists = true;
        current.listed = file.size >= 0 && file.date != "-1";
        current.size = file.size;
        current.date = file.date;
        return current;
    }

    // A size or date that cannot be read is logged and leaves 0 or empty text.
    std::int64_t new_size(CurrentFile const& current, std::string const& path)
    {
        if (current.listed)
            return current.size;
        auto size = platform::file_size(path);
        if (!size) {
            log(size.error());
            return 0;
        }
        return *size;
    }

    std::string new_date(CurrentFile const& current, std::string const& path)
    {
        if (current.listed)
            return current.date;
        auto mtime = platform::file_mtime(path);
        if (!mtime) {
            log(mtime.error());
            return std::string();
        }
        return platform::file_date_text(*mtime);
    }

    // Step 10 for one entry.
    void compare_file(OldFile const& old, CurrentFile const& current)
    {
        auto const& path = old.path;
        auto const& windows = m_state.windows_folder;
        if (!current.exists) {
            if (m_settings.report_files_removed && !is_internet_file(path) && !ignored_temp(path)
                && !is_swap_or_registry_file(path, windows))
                write_record(record_line(RecordCode::RemovedFile, path));
            return;
        }
        std::int64_t old_size = parse_snapshot_size(old.size);
        bool old_date_known = !platform::equals_ignoring_case(old.date, "-1");
        if (m_settings.report_date_changes) {
            // Only a changed date counts; Internet files are like any other here.
            if (!old_date_known)
                return;
            auto date = new_date(current, path);
            if (platform::equals_ignoring_case(date, old.date) || ignored_temp(path) || is_swap_or_registry_file(path, windows))
                return;
            write_changed(path, old_size, new_size(current, path), old.date, date);
            return;
        }
        std::optional<std::int64_t> size;
        if (m_settings.report_size_changes && old_size != -1) {
            size = new_size(current, path);
            if (*size != old_size && !ignored_temp(path) && !is_swap_or_registry_file(path, windows)) {
                write_changed(path, old_size, *size, old.date, new_date(current, path));
                return;
            }
        }
        // Internet files are reported for a change of size or date, with no
        // temporary or swap test.
        if (m_settings.report_internet_activity && is_internet_file(path) && old_size != -1 && old_date_known) {
            if (!size || *size == 0)
                size = new_size(current, path);
            auto date = new_date(current, path);
            if (*size != old_size || !platform::equals_ignoring_case(date, old.date))
                write_changed(path, old_size, *size, old.date, date);
        }
    }

    void write_changed(std::string const& path, std::int64_t old_size, std::int64_t size, std::string const& old_date,
                       std::string const& date)
    {
        write_record(record_line(RecordCode::ChangedFile, path));
        write_record(record_line(RecordCode::ChangeDetails, change_details(old_size, size, old_date, date)));
    }

    // ---- The records that wait for the end of the file pass.

    void open_records_work_file()
    {
        m_records_path = m_state.path_of(kRecordsWorkFile);
        auto out = platform::TextWriter::open(m_records_path, platform::TextWriter::Mode::CreateWorkFile);
        if (out) {
            m_records_out = std::move(out.value());
            m_records_work_file_opened = true;
        }
        // Without the work file the records wait in memory.
        m_records_waiting = true;
    }

    void write_record(std::string const& line)
    {
        if (!m_records_waiting) {
            write_report(line);
            return;
        }
        if (m_records_work_file_opened) {
            if (!m_records_out || m_report_failed)
                return;
            if (auto written = m_records_out->write_line(line); !written) {
                // What the work file holds is lost with it: the block cannot be whole.
                log(written.error());
                m_report_failed = true;
            }
            return;
        }
        m_records.push_back(line);
    }

    void append_waiting_records()
    {
        if (!m_records_waiting)
            return;
        m_records_waiting = false;
        if (m_records_out && !m_report_failed) {
            auto closed = m_records_out->close();
            m_records_out.reset();
            auto in = closed ? platform::TextReader::open(m_records_path) : korvane::Result<platform::TextReader>(closed.error());
            if (!in) {
                log(in.error());
                m_report_failed = true;
            } else {
                while (auto line = in->read_line())
                    write_report(*line);
            }
        }
        for (auto const& line : m_records)
            write_report(line);
        m_records.clear();
        drop_records_work_file();
    }

    void drop_records_work_file()
    {
        if (m_records_out) {
            (void)m_records_out->close();
            m_records_out.reset();
        }
        if (!m_records_path.empty()) {
            (void)platform::delete_file(m_records_path);
            m_records_path.clear();
        }
        m_records_waiting = false;
    }

    // ---- Step 11: the configuration files, each stored copy one unit.

    PassEnd compare_config_files()
    {
        auto const files = config_files(m_state.windows_folder);
        if (!m_settings.report_config_changes)
            return expect(snapshot().skip_config_copies());
        ReportBlockOutput output;
        output.write_line = [this](std::string_view line) {
            if (!m_state.abandoned)
                write_report(std::string(line));
        };
        // The comparison lets events run on its own; it is not interrupted, but
        // nothing it does after the guard acted reaches a file.
        output.pump = [] { ui::do_events(); };
        for (auto const& file : files) {
            auto diff = compare_config_file(file.path, file.end_line, *m_state.snapshot_in, output);
            if (m_state.abandoned)
                return PassEnd::Abandoned;
            if (!diff)
                KORVANE_PASS(expect(diff.error()));
        }
        return PassEnd::Done;
    }

    // ---- Steps 13 to 15.

    void finish()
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
        take_snapshot(m_state, m_listings);
    }

    // ---- Helpers.

    SnapshotReader snapshot() { return SnapshotReader(*m_state.snapshot_in); }

    // A failed read of the snapshot: its end ends the comparison, anything
    // else is logged and the comparison goes on.
    PassEnd expect(korvane::Result<void> const& result)
    {
        return result ? PassEnd::Done : expect(result.error());
    }
    PassEnd expect(korvane::Error const& error)
    {
        if (is_end_of_snapshot(error))
            return PassEnd::SnapshotEnded;
        log(error);
        return PassEnd::Done;
    }

    // Lets window events run; the guard may abandon the run meanwhile.
    [[nodiscard]] PassEnd pump()
    {
        ui::do_events();
        return m_state.abandoned ? PassEnd::Abandoned : PassEnd::Done;
    }

    bool ignored_temp(std::string_view path) const { return is_ignored_temp(path, m_settings.ignore_temp_files); }

    void log(korvane::Error const& error) { append_error_log(m_state, error); }
    void log_if_failed(korvane::Result<void> const& result)
    {
        if (!result)
            log(result.error());
    }

    // A failing write is kept by the writer and reported when it is closed.
    void write_report(std::string const& line)
    {
        if (m_state.report_out)
            (void)m_state.report_out->write_line(line);
    }

    RecorderState& m_state;
    common::Settings const& m_settings;
    FolderListings m_listings;
    std::string m_stamp;
    FolderList m_old_folders;
    NamePairs m_folder_pairs;
    std::unordered_map<std::string, std::string> m_respelt_folders;
    std::unordered_set<std::string> m_gone_siblings;
    FolderList m_new_folders;
    FoldedSet m_drives_not_ready;
    bool m_new_files_step = false;
    bool m_changes_step = false;
    bool m_had_report = false;
    bool m_report_failed = false;

    std::string m_records_path;
    std::optional<platform::TextWriter> m_records_out;
    std::vector<std::string> m_records;
    bool m_records_waiting = false;
    bool m_records_work_file_opened = false;
};

} // namespace

void detect_changes(RecorderState& state)
{
    ChangeDetection(state).run();
}

void delete_work_files(RecorderState const& state)
{
    for (auto name : { kListingWorkFile, kRecordsWorkFile, kFirstBlockWorkFile }) {
        if (auto path = state.path_of(name); common::file_exists(path))
            (void)platform::delete_file(path);
    }
}

#undef KORVANE_PASS

} // namespace recorder
