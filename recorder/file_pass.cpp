// The file pass: the files of the new folders, then one pass over the
// snapshot's folder sections. The new files of each old folder and its
// removed and changed files come from the same listing; the removed and
// changed file records wait in a work file, since every new file record of
// the run comes before them.

#include "common/file_tests.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "recorder/change_detection.h"
#include "survey/change_details.h"
#include "survey/report_file.h"

namespace recorder::detection {

// The files of an old folder as listed now, found as this walk found the folder.
korvane::Result<FileListing> ChangeDetection::files_of_old_folder(std::string const& folder)
{
    auto now = m_old_folder_places.now(folder);
    if (!now)
        return platform::make_error(platform::kPathNotFound, folder);
    return m_listings.files_of(*now);
}

PassEnd ChangeDetection::new_files_in_new_folders()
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
            if (!all_files && !survey::is_internet_file(path))
                continue;
            if (auto end = pump(); end != PassEnd::Done)
                return end;
            write_report(survey::record_line(survey::RecordCode::FileInNewFolder, path));
        }
    }
    m_new_folders = survey::FolderList();
    return PassEnd::Done;
}

PassEnd ChangeDetection::compare_files()
{
    if (m_new_files_step && m_changes_step)
        m_spool.emplace(m_state.path_of(kRecordsWorkFile));
    survey::SnapshotItem item;
    std::string folder;
    bool has_header = false;
    std::vector<OldFile> files;
    while (true) {
        if (auto end = expect(snapshot().next_item(item)); end != PassEnd::Done)
            return end;
        if (auto end = pump(); end != PassEnd::Done)
            return end;
        if (item.kind == survey::SnapshotItem::Kind::File) {
            files.push_back({ std::move(item.path), std::move(item.size), std::move(item.date) });
            continue;
        }
        if (auto end = old_folder_done(folder, has_header, files); end != PassEnd::Done)
            return end;
        if (item.kind == survey::SnapshotItem::Kind::End)
            break;
        folder = std::move(item.path);
        has_header = true;
        files.clear();
    }
    append_waiting_records();
    return PassEnd::Done;
}

PassEnd ChangeDetection::old_folder_done(std::string const& folder, bool has_header, std::vector<OldFile> const& files)
{
    if (has_header && !m_unreadable_folders.empty()) {
        if (auto now = m_old_folder_places.now(folder); now && carried(*now)) {
            carry_files(*now, files);
            return PassEnd::Done;
        }
    }
    bool wants_new = m_new_files_step && has_header;
    bool wants_changes = m_changes_step && !files.empty();
    if (!wants_new && !wants_changes)
        return PassEnd::Done;
    FolderFiles current;
    if (has_header)
        current = folder_files(folder, files);
    if (wants_new) {
        if (auto end = new_files_in_old_folder(folder, current); end != PassEnd::Done)
            return end;
    }
    if (wants_changes)
        removed_and_changed_files(files, current);
    return PassEnd::Done;
}

// The stored entries of a folder passed over go into the new snapshot as
// they were, with no record.
void ChangeDetection::carry_files(std::string const& folder_now, std::vector<OldFile> const& files)
{
    FileListing kept;
    for (auto const& old : files) {
        auto slash = old.path.find_last_of('\\');
        if (slash == std::string::npos)
            continue;
        kept.push_back({ old.path.substr(slash + 1), survey::parse_snapshot_size(old.size), old.date });
    }
    m_listings.carry(folder_now, std::move(kept));
}

ChangeDetection::FolderFiles ChangeDetection::folder_files(
    std::string const& folder, std::vector<OldFile> const& old_files)
{
    FolderFiles current;
    current.listing = files_of_old_folder(folder);
    std::vector<std::string_view> paths;
    paths.reserve(old_files.size());
    for (auto const& old : old_files)
        paths.push_back(old.path);
    // A folder that could not be listed has no names to pair with; its
    // entries are still known to be its own.
    std::vector<std::string_view> names;
    if (current.listing) {
        names.reserve(current.listing->size());
        for (auto const& file : *current.listing)
            names.push_back(file.name);
    }
    current.pairs = survey::pair_section_files(folder, paths, names);
    return current;
}

PassEnd ChangeDetection::new_files_in_old_folder(std::string const& folder, FolderFiles const& current)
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
            if (ignored_temp(file.name) || survey::is_swap_or_registry_file(path, m_state.windows_folder))
                continue;
        } else if (!survey::is_internet_file(path)) {
            continue;
        }
        if (auto end = pump(); end != PassEnd::Done)
            return end;
        write_report(survey::record_line(survey::RecordCode::NewFile, path));
    }
    return PassEnd::Done;
}

// The folder's listing answers for the files directly in it; a path that
// is not folder + name, or a folder that could not be listed for another
// reason than its absence, is asked about file by file.
void ChangeDetection::removed_and_changed_files(std::vector<OldFile> const& old_files, FolderFiles const& current)
{
    bool listed = current.listing.ok();
    bool folder_gone = !listed && current.listing.error().number == platform::kPathNotFound;
    for (std::size_t i = 0; i < old_files.size(); ++i) {
        auto const& old = old_files[i];
        CurrentFile now;
        bool in_folder = i < current.pairs.in_folder.size() && current.pairs.in_folder[i];
        if (in_folder && listed) {
            if (auto index = current.pairs.current_of_entry[i])
                now = from_listing((*current.listing)[*index]);
        } else if (in_folder && folder_gone) {
            now.exists = false;
        } else {
            now.exists = common::file_exists(old.path);
        }
        compare_file(old, now);
    }
}

CurrentFile ChangeDetection::from_listing(ListedFile const& file)
{
    CurrentFile current;
    current.exists = true;
    current.listed = file.size >= 0 && file.date != "-1";
    current.size = file.size;
    current.date = file.date;
    return current;
}

// A size or date that cannot be read is logged and leaves 0 or empty text.
std::int64_t ChangeDetection::new_size(CurrentFile const& current, std::string const& path)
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

std::string ChangeDetection::new_date(CurrentFile const& current, std::string const& path)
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

// One entry of the snapshot against what is known of the file now.
void ChangeDetection::compare_file(OldFile const& old, CurrentFile const& current)
{
    auto const& path = old.path;
    auto const& windows = m_state.windows_folder;
    if (!current.exists) {
        if (m_settings.report_files_removed && !survey::is_internet_file(path) && !ignored_temp(path)
            && !survey::is_swap_or_registry_file(path, windows))
            write_record(survey::record_line(survey::RecordCode::RemovedFile, path));
        return;
    }
    std::int64_t old_size = survey::parse_snapshot_size(old.size);
    bool old_date_known = !platform::equals_ignoring_case(old.date, "-1");
    if (m_settings.report_date_changes) {
        // Only a changed date counts; Internet files are like any other here.
        if (!old_date_known)
            return;
        auto date = new_date(current, path);
        if (platform::equals_ignoring_case(date, old.date) || ignored_temp(path)
            || survey::is_swap_or_registry_file(path, windows))
            return;
        write_changed(path, old_size, new_size(current, path), old.date, date);
        return;
    }
    std::optional<std::int64_t> size;
    if (m_settings.report_size_changes && old_size != -1) {
        size = new_size(current, path);
        if (*size != old_size && !ignored_temp(path) && !survey::is_swap_or_registry_file(path, windows)) {
            write_changed(path, old_size, *size, old.date, new_date(current, path));
            return;
        }
    }
    // Internet files are reported for a change of size or date, with no
    // temporary or swap test.
    if (m_settings.report_internet_activity && survey::is_internet_file(path) && old_size != -1 && old_date_known) {
        if (!size || *size == 0)
            size = new_size(current, path);
        auto date = new_date(current, path);
        if (*size != old_size || !platform::equals_ignoring_case(date, old.date))
            write_changed(path, old_size, *size, old.date, date);
    }
}

void ChangeDetection::write_changed(std::string const& path, std::int64_t old_size, std::int64_t size,
    std::string const& old_date, std::string const& date)
{
    write_record(survey::record_line(survey::RecordCode::ChangedFile, path));
    write_record(
        survey::record_line(survey::RecordCode::ChangeDetails, survey::change_details(old_size, size, old_date, date)));
}

void ChangeDetection::write_record(std::string const& line)
{
    if (!m_spool) {
        write_report(line);
        return;
    }
    if (auto kept = m_spool->keep(line); !kept) {
        // What the work file holds is lost with it: the block cannot be whole.
        log(kept.error());
        m_run.block().set_failed();
    }
}

void ChangeDetection::append_waiting_records()
{
    if (!m_spool)
        return;
    auto handed = m_spool->hand_over([this](std::string const& line) { write_report(line); });
    if (!handed) {
        log(handed.error());
        m_run.block().set_failed();
    }
    m_spool.reset();
}

} // namespace recorder::detection
