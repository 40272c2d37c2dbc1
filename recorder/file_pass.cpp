#include "recorder/file_pass.h"

#include "common/file_tests.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "recorder/records_spool.h"
#include "survey/change_details.h"
#include "survey/name_pairing.h"
#include "survey/report_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace recorder::detection {

namespace {

// An entry of the snapshot's folder sections.
struct OldFile {
    std::string path;
    std::string size;
    std::string date;
};

// What is known now of a file that the snapshot lists.
struct CurrentFile {
    bool exists = false;
    bool listed = false; // size and date come from the folder's listing
    std::int64_t size = -1;
    std::string date;
};

// One pass over the snapshot's folder sections, with what it is handed and
// the records that wait for the new file records to be written.
class FilePass {
public:
    FilePass(ComparisonRun const& run, WalkFindings& walk, survey::StoredFolderPlaces const& old_folder_places,
        BlockSteps steps)
        : m_run(run)
        , m_state(run.state())
        , m_settings(run.settings())
        , m_listings(walk.listings)
        , m_unreadable_folders(walk.unreadable)
        , m_old_folder_places(old_folder_places)
        , m_new_files_step(steps.new_files)
        , m_changes_step(steps.changes)
    {
    }

    PassEnd compare_sections();

private:
    struct FolderFiles {
        korvane::Result<FileListing> listing = korvane::Error {};
        survey::SectionPairs pairs;
    };
    PassEnd next_item(survey::SnapshotItem& item);
    struct SectionScan {
        std::size_t entries = 0;
        bool in_listing_order = true;
    };
    struct NameGroup;
    PassEnd compare_section(std::string const& folder, survey::SnapshotItem& item);
    PassEnd scan_section(std::string const& folder, survey::SnapshotItem& item, SectionScan& scan);
    PassEnd section_without_listing(
        std::string const& folder, korvane::Error const& failure, bool wants_changes, survey::SnapshotItem& item);
    PassEnd carry_section(std::string const& folder_now, survey::SnapshotItem& item);
    PassEnd merge_section(std::string const& folder, ListingReader& listing, bool wants_new, bool wants_changes,
        survey::SnapshotItem& item);
    PassEnd pair_group(
        std::string const& folder, NameGroup& group, ListingReader& listing, bool wants_new, bool wants_changes);
    korvane::Result<FileListing> files_of_old_folder(std::string const& folder);
    korvane::Result<ListingReader> listing_of_old_folder(std::string const& folder);
    FolderFiles folder_files(std::string const& folder, std::vector<OldFile> const& old_files);
    PassEnd new_files_in_old_folder(std::string const& folder, FolderFiles const& current);
    PassEnd new_file_in_old_folder(std::string const& folder, std::string const& name);
    void removed_and_changed_files(std::vector<OldFile> const& old_files, FolderFiles const& current);
    static CurrentFile from_listing(ListedFile const& file);
    std::int64_t new_size(CurrentFile const& current, std::string const& path);
    std::string new_date(CurrentFile const& current, std::string const& path);
    void compare_file(OldFile const& old, CurrentFile const& current);
    void write_changed(std::string const& path, std::int64_t old_size, std::int64_t size, std::string const& old_date,
        std::string const& date);
    void write_record(std::string const& line);
    void append_waiting_records();

    survey::SnapshotReader snapshot() { return m_run.snapshot(); }
    PassEnd expect(korvane::Result<void> const& result) { return m_run.expect(result); }
    [[nodiscard]] PassEnd pump() { return m_run.pump(); }
    bool ignored_temp(std::string_view path) const { return m_run.ignored_temp(path); }
    bool carried(std::string_view folder) const { return m_unreadable_folders.cover(folder); }
    void log(korvane::Error const& error) { m_run.log(error); }
    void write_report(std::string const& line) { m_run.write_report(line); }

    ComparisonRun const& m_run;
    RecorderState& m_state;
    common::Settings const& m_settings;
    FolderListings& m_listings;
    UnreadableFolders const& m_unreadable_folders;
    survey::StoredFolderPlaces const& m_old_folder_places;
    bool m_new_files_step = false;
    bool m_changes_step = false;

    std::optional<RecordsSpool> m_spool; // while the removed and changed file records wait
};

} // namespace

// The files of an old folder as listed now, found as this walk found the folder.
korvane::Result<FileListing> FilePass::files_of_old_folder(std::string const& folder)
{
    auto now = m_old_folder_places.now(folder);
    if (!now)
        return platform::make_error(platform::kPathNotFound, folder);
    return m_listings.files_of(*now);
}

korvane::Result<ListingReader> FilePass::listing_of_old_folder(std::string const& folder)
{
    auto now = m_old_folder_places.now(folder);
    if (!now)
        return platform::make_error(platform::kPathNotFound, folder);
    return m_listings.read_files_of(*now);
}

PassEnd FilePass::compare_sections()
{
    if (m_new_files_step && m_changes_step)
        m_spool.emplace(m_state.path_of(kRecordsWorkFile));
    survey::SnapshotItem item;
    if (auto end = next_item(item); end != PassEnd::Done)
        return end;
    // Entries before the first header belong to no folder: each is asked about.
    while (item.kind == survey::SnapshotItem::Kind::File) {
        if (m_changes_step) {
            CurrentFile now;
            now.exists = common::file_exists(item.path);
            compare_file({ std::move(item.path), std::move(item.size), std::move(item.date) }, now);
        }
        if (auto end = next_item(item); end != PassEnd::Done)
            return end;
    }
    while (item.kind == survey::SnapshotItem::Kind::Folder) {
        auto folder = std::move(item.path);
        if (auto end = compare_section(folder, item); end != PassEnd::Done)
            return end;
    }
    append_waiting_records();
    return PassEnd::Done;
}

// Reads the next item of the folder sections, letting window events run.
PassEnd FilePass::next_item(survey::SnapshotItem& item)
{
    if (auto end = expect(snapshot().next_item(item)); end != PassEnd::Done)
        return end;
    return pump();
}

// One folder section, from just after its header; `item` is left holding
// what follows the section (the next header, or the end).
PassEnd FilePass::compare_section(std::string const& folder, survey::SnapshotItem& item)
{
    if (!m_unreadable_folders.empty()) {
        if (auto now = m_old_folder_places.now(folder); now && carried(*now))
            return carry_section(*now, item);
    }
    auto start = m_state.snapshot_in->position();
    SectionScan scan;
    if (auto end = scan_section(folder, item, scan); end != PassEnd::Done)
        return end;
    bool wants_new = m_new_files_step;
    bool wants_changes = m_changes_step && scan.entries > 0;
    if (!wants_new && !wants_changes)
        return PassEnd::Done;
    auto listing = listing_of_old_folder(folder);
    if (!listing && !wants_changes)
        return PassEnd::Done;
    if (auto back = m_state.snapshot_in->seek(start); !back) {
        // The section cannot be read again: the block ends as it stands.
        log(back.error());
        return PassEnd::SnapshotEnded;
    }
    if (!listing)
        return section_without_listing(folder, listing.error(), wants_changes, item);
    if (scan.in_listing_order && listing->in_listing_order())
        return merge_section(folder, *listing, wants_new, wants_changes, item);
    // A section or listing in another order (a snapshot written otherwise,
    // or damaged) is paired whole.
    std::vector<OldFile> files;
    while (true) {
        if (auto end = next_item(item); end != PassEnd::Done)
            return end;
        if (item.kind != survey::SnapshotItem::Kind::File)
            break;
        files.push_back({ std::move(item.path), std::move(item.size), std::move(item.date) });
    }
    auto current = folder_files(folder, files);
    if (wants_new) {
        if (auto end = new_files_in_old_folder(folder, current); end != PassEnd::Done)
            return end;
    }
    if (wants_changes)
        removed_and_changed_files(files, current);
    return PassEnd::Done;
}

// Reads through the section without keeping it: how many entries it holds,
// and whether the names of those in the folder come in listing order.
PassEnd FilePass::scan_section(std::string const& folder, survey::SnapshotItem& item, SectionScan& scan)
{
    std::string previous;
    bool has_previous = false;
    while (true) {
        if (auto end = expect(snapshot().next_item(item)); end != PassEnd::Done)
            return end;
        if (item.kind != survey::SnapshotItem::Kind::File)
            return PassEnd::Done;
        ++scan.entries;
        auto name = survey::name_in_folder(folder, item.path);
        if (!name)
            continue;
        if (has_previous && survey::compare_ignoring_case(previous, *name) > 0)
            scan.in_listing_order = false;
        previous.assign(*name);
        has_previous = true;
    }
}

// A folder that cannot be listed has no current files: an entry of a folder
// that is gone is gone; any other is asked about.
PassEnd FilePass::section_without_listing(
    std::string const& folder, korvane::Error const& failure, bool wants_changes, survey::SnapshotItem& item)
{
    bool folder_gone = failure.number == platform::kPathNotFound;
    while (true) {
        if (auto end = next_item(item); end != PassEnd::Done)
            return end;
        if (item.kind != survey::SnapshotItem::Kind::File)
            return PassEnd::Done;
        if (!wants_changes)
            continue;
        CurrentFile now;
        if (!(folder_gone && survey::name_in_folder(folder, item.path)))
            now.exists = common::file_exists(item.path);
        compare_file({ std::move(item.path), std::move(item.size), std::move(item.date) }, now);
    }
}

// The stored entries of a folder passed over go into the new snapshot as
// they were, with no record.
PassEnd FilePass::carry_section(std::string const& folder_now, survey::SnapshotItem& item)
{
    FileListing kept;
    while (true) {
        if (auto end = next_item(item); end != PassEnd::Done)
            return end;
        if (item.kind != survey::SnapshotItem::Kind::File)
            break;
        auto slash = item.path.find_last_of('\\');
        if (slash == std::string::npos)
            continue;
        kept.push_back({ item.path.substr(slash + 1), survey::parse_snapshot_size(item.size), item.date });
    }
    m_listings.carry(folder_now, std::move(kept));
    return PassEnd::Done;
}

// The names of one group, equal without regard to case: the stored entries
// from the group's first one up to the next group's (with any entry not in
// the folder that stands among them, in the section's order), and the
// current files of the group. Storage is reused from group to group.
struct FilePass::NameGroup {
    std::string name; // the first stored name of the group
    bool named = false;
    std::vector<OldFile> stored;
    std::size_t stored_count = 0;
    std::vector<ListedFile> current;
    std::size_t current_count = 0;
    ListedFile next; // the next current file, not yet in a group
    bool has_next = false;
    // The pairing of the group.
    std::vector<std::string_view> stored_names, current_names;
    std::vector<std::size_t> entry_of_stored;
    survey::NamePairs pairs;
};

// A section and a listing that both come in listing order: paired group by
// group as they are read (pair_names), so that neither is held whole. The
// records are the ones the whole pairing gives, in the same order: new files
// in listing order, removed and changed ones in the section's order.
PassEnd FilePass::merge_section(
    std::string const& folder, ListingReader& listing, bool wants_new, bool wants_changes, survey::SnapshotItem& item)
{
    wants_new = wants_new && !(m_settings.report_files_added && ignored_temp(folder));
    NameGroup group;
    group.has_next = listing.next(group.next);
    while (true) {
        if (auto end = next_item(item); end != PassEnd::Done)
            return end;
        if (item.kind != survey::SnapshotItem::Kind::File)
            break;
        if (auto name = survey::name_in_folder(folder, item.path)) {
            if (group.named && survey::compare_ignoring_case(group.name, *name) != 0) {
                if (auto end = pair_group(folder, group, listing, wants_new, wants_changes); end != PassEnd::Done)
                    return end;
            }
            if (!group.named) {
                group.name.assign(*name);
                group.named = true;
            }
        }
        if (group.stored_count == group.stored.size())
            group.stored.emplace_back();
        auto& entry = group.stored[group.stored_count++];
        entry.path.swap(item.path);
        entry.size.swap(item.size);
        entry.date.swap(item.date);
    }
    if (auto end = pair_group(folder, group, listing, wants_new, wants_changes); end != PassEnd::Done)
        return end;
    // The current files after the last group are new.
    for (; group.has_next; group.has_next = listing.next(group.next)) {
        if (wants_new) {
            if (auto end = new_file_in_old_folder(folder, group.next.name); end != PassEnd::Done)
                return end;
        }
    }
    if (listing.failed()) {
        // The walk's listing is lost halfway: the block cannot be whole.
        log(platform::make_error(platform::kDeviceIoError, m_listings.work_path()));
        m_run.block().set_failed();
    }
    return PassEnd::Done;
}

PassEnd FilePass::pair_group(
    std::string const& folder, NameGroup& group, ListingReader& listing, bool wants_new, bool wants_changes)
{
    if (group.named) {
        // The current files before the group's name are new; those equal to
        // it without regard to case are the group's.
        for (; group.has_next; group.has_next = listing.next(group.next)) {
            auto order = survey::compare_ignoring_case(group.next.name, group.name);
            if (order > 0)
                break;
            if (order < 0) {
                if (wants_new) {
                    if (auto end = new_file_in_old_folder(folder, group.next.name); end != PassEnd::Done)
                        return end;
                }
                continue;
            }
            if (group.current_count == group.current.size())
                group.current.emplace_back();
            std::swap(group.current[group.current_count++], group.next);
        }
    }
    auto& stored_names = group.stored_names;
    auto& entry_of_stored = group.entry_of_stored;
    auto& pairs = group.pairs;
    stored_names.clear();
    entry_of_stored.clear();
    group.current_names.clear();
    for (std::size_t i = 0; i < group.stored_count; ++i) {
        if (auto name = survey::name_in_folder(folder, group.stored[i].path)) {
            stored_names.push_back(*name);
            entry_of_stored.push_back(i);
        }
    }
    for (std::size_t i = 0; i < group.current_count; ++i)
        group.current_names.push_back(group.current[i].name);
    survey::pair_names(stored_names, group.current_names, pairs);
    group.named = false;
    auto stored_count = std::exchange(group.stored_count, 0);
    auto current_count = std::exchange(group.current_count, 0);
    if (wants_new) {
        for (std::size_t i = 0; i < current_count; ++i) {
            if (pairs.current_taken[i])
                continue;
            if (auto end = new_file_in_old_folder(folder, group.current[i].name); end != PassEnd::Done)
                return end;
        }
    }
    if (!wants_changes)
        return PassEnd::Done;
    std::size_t s = 0;
    for (std::size_t i = 0; i < stored_count; ++i) {
        CurrentFile now;
        if (s < entry_of_stored.size() && entry_of_stored[s] == i) {
            // In the folder: its file is the current one it pairs with, if any.
            if (auto index = pairs.current_of_stored[s])
                now = from_listing(group.current[*index]);
            ++s;
        } else {
            now.exists = common::file_exists(group.stored[i].path);
        }
        compare_file(group.stored[i], now);
    }
    return PassEnd::Done;
}

FilePass::FolderFiles FilePass::folder_files(std::string const& folder, std::vector<OldFile> const& old_files)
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

PassEnd FilePass::new_files_in_old_folder(std::string const& folder, FolderFiles const& current)
{
    if (m_settings.report_files_added && ignored_temp(folder))
        return PassEnd::Done;
    // A folder that cannot be listed has no current files; nothing is logged.
    if (!current.listing)
        return PassEnd::Done;
    auto const& listing = *current.listing;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (current.pairs.current_taken[i])
            continue;
        if (auto end = new_file_in_old_folder(folder, listing[i].name); end != PassEnd::Done)
            return end;
    }
    return PassEnd::Done;
}

// A current file of an old folder that no stored entry took.
PassEnd FilePass::new_file_in_old_folder(std::string const& folder, std::string const& name)
{
    auto path = folder + name;
    if (m_settings.report_files_added) {
        // The temporary test looks at the name alone here.
        if (ignored_temp(name) || survey::is_swap_or_registry_file(path, m_state.windows_folder))
            return PassEnd::Done;
    } else if (!survey::is_internet_file(path)) {
        return PassEnd::Done;
    }
    if (auto end = pump(); end != PassEnd::Done)
        return end;
    write_report(survey::record_line(survey::RecordCode::NewFile, path));
    return PassEnd::Done;
}

// The folder's listing answers for the files directly in it; a path that
// is not folder + name, or a folder that could not be listed for another
// reason than its absence, is asked about file by file.
void FilePass::removed_and_changed_files(std::vector<OldFile> const& old_files, FolderFiles const& current)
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

CurrentFile FilePass::from_listing(ListedFile const& file)
{
    CurrentFile current;
    current.exists = true;
    current.listed = file.size >= 0 && file.date != "-1";
    current.size = file.size;
    current.date = file.date;
    return current;
}

// A size or date that cannot be read is logged and leaves 0 or empty text.
std::int64_t FilePass::new_size(CurrentFile const& current, std::string const& path)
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

std::string FilePass::new_date(CurrentFile const& current, std::string const& path)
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
void FilePass::compare_file(OldFile const& old, CurrentFile const& current)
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

void FilePass::write_changed(std::string const& path, std::int64_t old_size, std::int64_t size,
    std::string const& old_date, std::string const& date)
{
    write_record(survey::record_line(survey::RecordCode::ChangedFile, path));
    write_record(
        survey::record_line(survey::RecordCode::ChangeDetails, survey::change_details(old_size, size, old_date, date)));
}

void FilePass::write_record(std::string const& line)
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

void FilePass::append_waiting_records()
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

PassEnd new_files_in_new_folders(ComparisonRun const& run, survey::FolderList new_folders, FolderListings& listings)
{
    for (auto const& folder : new_folders) {
        bool all_files = run.settings().report_files_added;
        if (all_files && run.ignored_temp(folder))
            continue;
        auto files = listings.files_of(folder);
        if (!files)
            continue;
        for (auto const& file : *files) {
            auto path = folder + file.name;
            if (!all_files && !survey::is_internet_file(path))
                continue;
            if (auto end = run.pump(); end != PassEnd::Done)
                return end;
            run.write_report(survey::record_line(survey::RecordCode::FileInNewFolder, path));
        }
    }
    return PassEnd::Done;
}

PassEnd file_pass(
    ComparisonRun const& run, WalkFindings& walk, survey::StoredFolderPlaces const& old_folder_places, BlockSteps steps)
{
    return FilePass(run, walk, old_folder_places, steps).compare_sections();
}

} // namespace recorder::detection
