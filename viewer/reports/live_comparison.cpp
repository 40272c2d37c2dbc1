/*
 * Builds the ChangeLists of the live report in a fixed chain of steps. The snapshot's folder list
 * gives the drives to walk, the walked folders are paired with the stored ones, and then new
 * files, missing or changed files and configuration files are looked for. The steps share state:
 * the pairing tells where a stored folder is found now, and the listings kept from the walk answer
 * the later file steps. Each file step opens the snapshot anew behind its folder list. A snapshot
 * that ends early stops the chain and the lists so far are returned; after other failures the next
 * step follows.
 */
#include "viewer/reports/live_comparison.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/directory_search.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "survey/change_details.h"
#include "survey/classification.h"
#include "survey/config_compare.h"
#include "survey/folder_list_difference.h"
#include "survey/folder_pairing.h"
#include "survey/folder_walker.h"
#include "survey/name_pairing.h"
#include "survey/snapshot_file.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace viewer {

namespace {

using survey::SnapshotItem;

using FolderFiles = std::vector<platform::DirectoryEntry>;

// The names of a listing, for the pairing.
std::vector<std::string_view> names_of(FolderFiles const& files)
{
    // The views point into the names held by `files`, so the listing must stay alive and unchanged
    // for as long as the result is used.
    std::vector<std::string_view> names;
    names.reserve(files.size());
    for (auto const& entry : files)
        names.push_back(entry.name);
    return names;
}

// One object serves one comparison: run() moves m_lists out at its end, and the drive letters and
// unreadable folders gathered on the way are not reset. Sources, progress and settings are held by
// reference, so the caller's objects must outlive it.
class LiveComparison {
public:
    LiveComparison(LiveSources const& sources, LiveProgress const& progress)
        : m_sources(sources)
        , m_progress(progress)
        , m_settings(sources.settings)
    {
    }

    ChangeLists run();

private:
    // Each step returns false when the snapshot ended early: the comparison stops there.
    bool find_drive_letters();
    void walk_drives();
    bool read_old_folders();
    void compare_folders();
    void list_files_of_new_folders();
    bool find_new_files_in_old_folders();
    bool find_missing_or_changed_files();
    void look_at_file(SnapshotItem const& item, std::optional<platform::DirectoryEntry> const& found);
    bool compare_config_files();

    // A step's failure: false (and the comparison ends) when it is the snapshot's end.
    bool failed(korvane::Error const& error)
    {
        // Steps return this result as their own. True therefore means that the step is given up
        // but the comparison goes on, and false that nothing more can be read. The early end is
        // not passed to the error callback, because run() announces it once through
        // snapshot_incomplete.
        if (survey::is_end_of_snapshot(error))
            return false;
        report(error);
        return true;
    }
    void report(korvane::Error const& error)
    {
        // A caller may leave the callbacks of LiveProgress unset. Calling an empty std::function
        // throws std::bad_function_call, hence the test before each call.
        if (m_progress.error)
            m_progress.error(error);
    }
    void activity(std::string text)
    {
        if (m_progress.set_current_activity)
            m_progress.set_current_activity(text);
    }
    void doing_what(std::string const& text)
    {
        if (m_progress.set_doing_what)
            m_progress.set_doing_what(text);
        // Pumping right after the text changes gives the window a chance to show it before the
        // long work of the step begins.
        pump();
    }
    void pump()
    {
        if (m_progress.pump)
            m_progress.pump();
    }

    // The snapshot's stamp and folder list read into m_snapshot_folders, once.
    korvane::Result<void> read_folder_list();
    // The snapshot opened again just after its folder list.
    korvane::Result<platform::TextReader> reopen_after_folder_list();
    // The current files of a folder, from the one listing that the walk or an
    // earlier step took; nothing when the folder cannot be listed.
    FolderFiles* files_of(std::string const& folder, korvane::Error* failure = nullptr);
    // The same for a folder of the snapshot, found where the pairing with
    // the walk's folders puts it; nothing when it is gone.
    FolderFiles* files_of_old_folder(std::string const& folder);
    bool is_temp(std::string_view path) const { return survey::is_ignored_temp(path, m_settings.ignore_temp_files); }

    LiveSources const& m_sources;
    LiveProgress const& m_progress;
    common::Settings const& m_settings;
    ChangeLists m_lists;

    // One letter for each drive named in the snapshot, in order of first appearance. The walk
    // visits these and no others.
    std::string m_drive_letters;
    survey::FolderList m_snapshot_folders; // the folder list as step 1 read it
    bool m_folder_list_read = false;
    // Reader position just behind the folder list; unset until read_folder_list has succeeded.
    // With it, the file steps seek past the list instead of parsing it again.
    std::optional<std::uint64_t> m_after_folder_list;
    survey::FolderList m_current;
    survey::FolderList m_old;
    survey::StoredFolderPlaces m_old_places; // where the old folders are found now
    bool m_keep_listings = false;
    // Folders the walk could not list: what the snapshot holds below them is
    // not compared, as the recorder carries it unchanged.
    std::unordered_set<std::string> m_unreadable;
    // Tests the folder itself and each folder above it. For "C:\A\B\" the prefixes "C:\", "C:\A\"
    // and "C:\A\B\" are looked up, so the keys in m_unreadable need their closing backslash. The
    // lookup is exact in letter case, so the path must be spelt as the walk spelt it.
    bool passed_over(std::string_view folder) const
    {
        for (auto slash = folder.find('\\'); !m_unreadable.empty() && slash != std::string_view::npos;
             slash = folder.find('\\', slash + 1)) {
            if (m_unreadable.count(std::string(folder.substr(0, slash + 1))))
                return true;
        }
        return false;
    }
    // Translates a stored folder to its present spelling first, as passed_over needs the walk's
    // own. A folder with no present place is not passed over, so its files can still be reported
    // as missing.
    bool old_folder_passed_over(std::string const& folder) const
    {
        auto now = m_old_places.now(folder);
        return now && passed_over(*now);
    }
    // Three states for a folder: no entry means not listed so far, an entry without a value means
    // that the listing failed, and an empty vector means that it was listed and holds no files.
    std::unordered_map<std::string, std::optional<FolderFiles>> m_listings;
};

korvane::Result<platform::TextReader> LiveComparison::reopen_after_folder_list()
{
    auto reader = platform::TextReader::open(m_sources.snapshot_path);
    if (!reader)
        return reader.error();
    // The usual way: the position saved by read_folder_list is still good for a newly opened
    // reader, because it belongs to the same snapshot file.
    if (m_after_folder_list) {
        if (auto seek = reader->seek(*m_after_folder_list); !seek)
            return seek.error();
        return reader;
    }
    // The folder list was never read through: find its end now.
    survey::SnapshotReader snapshot(*reader, m_sources.snapshot_file_name);
    // The stamp comes before the folder list in the snapshot, so it has to be read before the list
    // can be skipped.
    if (auto stamp = snapshot.read_stamp(); !stamp)
        return stamp.error();
    if (auto skip = snapshot.skip_folder_list(); !skip)
        return skip.error();
    return reader;
}

FolderFiles* LiveComparison::files_of(std::string const& folder, korvane::Error* failure)
{
    // The walk's own paths find their listing exactly; a folder of the stored
    // snapshot spelt in another letter case is listed now, found as any
    // Windows path is found.
    auto const& key = folder;
    // A remembered failure gives null at once and leaves `failure` untouched; only the call that
    // really tries the listing fills it in.
    if (auto it = m_listings.find(key); it != m_listings.end())
        return it->second ? &*it->second : nullptr;
    std::optional<FolderFiles> files;
    auto listing = platform::list_entries(folder, "*.*", platform::kAllFiles);
    if (listing)
        files.emplace(std::move(listing.value()));
    else if (failure)
        *failure = listing.error();
    // Without a later step to serve, only the listing in use is kept.
    if (!m_keep_listings)
        m_listings.clear();
    auto& slot = m_listings[key];
    slot = std::move(files);
    // The pointer refers into m_listings. It survives the adding of further folders, since an
    // unordered_map does not move its elements, but it ends when the map is cleared.
    return slot ? &*slot : nullptr;
}

FolderFiles* LiveComparison::files_of_old_folder(std::string const& folder)
{
    auto now = m_old_places.now(folder);
    return now ? files_of(*now) : nullptr;
}

korvane::Result<void> LiveComparison::read_folder_list()
{
    auto reader = platform::TextReader::open(m_sources.snapshot_path);
    if (!reader)
        return reader.error();
    survey::SnapshotReader snapshot(*reader, m_sources.snapshot_file_name);
    if (auto stamp = snapshot.read_stamp(); !stamp)
        return stamp.error();
    if (auto list = snapshot.read_folder_list(m_snapshot_folders); !list)
        return list.error();
    // Set only after the whole list was read. If the reading failed for a reason other than the
    // early end, the flag stays false and read_old_folders tries once more.
    m_folder_list_read = true;
    m_after_folder_list = reader->position();
    return {};
}

bool LiveComparison::find_drive_letters()
{
    activity("finding end of directory list");
    if (auto read = read_folder_list(); !read)
        return failed(read.error());
    for (auto const& folder : m_snapshot_folders) {
        if (folder.empty())
            continue;
        // The first character of a stored path is taken as its drive. Letter case is folded for
        // the comparison, so "C:\", "c:\Temp\" and "D:\" give "CD", and C is not walked twice.
        char letter = folder[0];
        bool known = false;
        for (char seen : m_drive_letters)
            known = known || platform::fold_ascii(seen) == platform::fold_ascii(letter);
        if (!known)
            m_drive_letters += letter;
    }
    return true;
}

void LiveComparison::walk_drives()
{
    doing_what("Reading current directories");
    // The snapshot's file sections are read after the walk; from a cold disk
    // they come in while the folders are listed.
    platform::read_ahead(m_sources.snapshot_path);
    m_current.clear();
    m_current.reserve(100);
    // The walk's listing of each folder holds its files too: the later steps use it
    // instead of listing the folder again.
    survey::WalkObservers observers;
    observers.pump = [this] { pump(); };
    observers.not_listed = [this](std::string const& folder, korvane::Error const& error) {
        // A folder that is not found has vanished, so what the snapshot holds below it is rightly
        // compared and may be reported as removed. With other errors the folder may still be
        // there, and its contents must not be taken for deleted.
        if (error.number != platform::kPathNotFound && error.number != platform::kFileNotFound)
            m_unreadable.insert(folder);
    };
    if (m_keep_listings) {
        observers.files_seen = [this](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
            // The key is the path as the walk spells it, which is what files_of looks up for new
            // folders and for old folders once they are translated.
            m_listings[folder].emplace(files);
        };
    }
    for (char letter : m_drive_letters) {
        std::string root { letter, ':', '\\' };
        // m_current grows over all drives, so only the size before this walk can tell whether this
        // root added anything. The drive is reported as unreadable only when the walk ended so and
        // the size has not changed.
        auto before = m_current.size();
        auto end = survey::folder_walker(root, m_current, m_sources.install_folder, observers);
        // A root that cannot be opened adds nothing: the drive is reported and skipped.
        if (end == survey::WalkEnd::FolderUnreadable && m_current.size() == before && m_progress.drive_unreadable)
            m_progress.drive_unreadable(letter);
    }
}

bool LiveComparison::read_old_folders()
{
    activity("reading old directories from " + m_sources.snapshot_file_name);
    doing_what("Reading old directories");
    if (!m_folder_list_read) {
        if (auto read = read_folder_list(); !read)
            return failed(read.error());
    }
    // Moves the list out and leaves m_folder_list_read set, so this step can be taken only once in
    // a comparison.
    m_old = std::move(m_snapshot_folders);
    return true;
}

void LiveComparison::compare_folders()
{
    activity("comparing old and new directories");
    doing_what("comparing directories");
    survey::FolderPairing pairing(m_old, m_current);
    // Must be set before the early return below: the file steps find old folders through it even
    // when the two folder lists do not differ.
    m_old_places = survey::StoredFolderPlaces(m_old, pairing);
    auto const first = survey::first_folder_difference(m_old, m_current);
    if (!first)
        return;
    // The lists agree before this index, so both loops may start there. A difference at index 5,
    // for example, leaves entries 0 to 4 of either list unvisited.
    std::size_t const from = *first;

    for (std::size_t i = from; i < m_current.size(); ++i) {
        auto const& folder = m_current[i];
        // A position that differs does not make a folder new. One that the pairing has matched to
        // a stored folder is the same folder at another place in the list, and is left out.
        if (is_temp(folder) || pairing.taken(i))
            continue;
        m_lists.new_folders.push_back(folder);
    }
    for (std::size_t i = from; i < m_old.size(); ++i) {
        auto const& folder = m_old[i];
        // Reported as deleted only when no present folder is paired with it and no folder on its
        // path was unreadable in the walk. Temporary and Internet folders are left out too.
        if (is_temp(folder) || pairing.current_of(i) || survey::is_internet_file(folder)
            || passed_over(pairing.spelt_now(i)))
            continue;
        m_lists.deleted_folders.push_back(folder);
    }
}

void LiveComparison::list_files_of_new_folders()
{
    activity("listing new files in new directories");
    doing_what("Listing new files in new directories");
    for (auto const& folder : m_lists.new_folders) {
        if (is_temp(folder))
            continue;
        korvane::Error failure;
        // The walk has normally listed these folders already, so this is a lookup; the disk is
        // asked only for a folder whose listing was not kept.
        auto* files = files_of(folder, &failure);
        if (!files) {
            report(failure);
            pump();
            continue;
        }
        for (auto const& entry : *files) {
            std::string path = folder + entry.name;
            if (is_temp(path))
                continue;
            // The "* " mark goes only on entries of new_files, where it tells a file in a new
            // folder from a new file in an old one. Internet files are listed by their bare path.
            if (survey::is_internet_file(path))
                m_lists.internet_files.push_back(std::move(path));
            else
                m_lists.new_files.push_back("* " + path);
        }
        pump();
    }
}

// The snapshot's folder sections one at a time: the folder (none for
// entries before the first header) and its file entries, then `done` with
// them. False when the snapshot ended early.
template<typename Done>
korvane::Result<void> for_each_section(survey::SnapshotReader& snapshot, Done const& done)
{
    SnapshotItem item;
    std::optional<std::string> folder;
    std::vector<SnapshotItem> entries;
    for (;;) {
        if (auto step = snapshot.next_item(item); !step)
            return step.error();
        if (item.kind == SnapshotItem::Kind::File) {
            // The item is moved out and then filled again by the next call of next_item, so
            // nothing may read it in between.
            entries.push_back(std::move(item));
            continue;
        }
        // A section is complete only when the next header or the end is met. For header A, files x
        // and y, header B and the end, the calls are (none, no entries), (A, x and y) and (B, no
        // entries). If reading fails before that point, the section in progress is not handed on,
        // while earlier ones have been.
        done(folder, entries);
        if (item.kind == SnapshotItem::Kind::End)
            return {};
        folder = std::move(item.path);
        entries.clear();
    }
}

// Without a listing the pairing is given no present names, so no stored entry can find a partner
// in it. The name and path views are built for this one call and point into `entries` and `files`.
survey::SectionPairs pair_section(
    std::optional<std::string> const& folder, std::vector<SnapshotItem> const& entries, FolderFiles const* files)
{
    std::vector<std::string_view> paths;
    paths.reserve(entries.size());
    for (auto const& entry : entries)
        paths.push_back(entry.path);
    return survey::pair_section_files(folder ? std::string_view(*folder) : std::string_view(), paths,
        files ? names_of(*files) : std::vector<std::string_view>());
}

bool LiveComparison::find_new_files_in_old_folders()
{
    activity("finding new files in old directories");
    doing_what("Finding new files in old directories");
    auto reader = reopen_after_folder_list();
    if (!reader)
        return failed(reader.error());
    survey::SnapshotReader snapshot(*reader, m_sources.snapshot_file_name);

    auto look_at_folder = [&](std::optional<std::string> const& folder, std::vector<SnapshotItem> const& entries) {
        if (!folder || is_temp(*folder) || old_folder_passed_over(*folder))
            return;
        auto* files = files_of_old_folder(*folder); // a folder that cannot be listed has no files
        if (!files)
            return;
        // The pairing goes by the whole section, not name by name, so that each present file is
        // known as taken by a stored entry or not. current_taken runs parallel to the listing.
        auto pairs = pair_section(folder, entries, files);
        for (std::size_t i = 0; i < files->size(); ++i) {
            std::string const& name = (*files)[i].name;
            if (survey::is_swap_name(name) || pairs.current_taken[i]) {
                pump();
                continue;
            }
            // The path joins the folder as the snapshot spells it with the name as it is on the
            // disk now.
            std::string path = *folder + name;
            if (survey::is_internet_file(path)) {
                // An Internet file ends here whether or not it is listed; with the setting off it
                // must not fall through to the new files.
                if (m_settings.report_internet_activity)
                    m_lists.internet_files.push_back(std::move(path));
            } else if (!is_temp(path) && !survey::is_swap_or_registry_file(path, m_sources.windows_folder)
                && !survey::is_own_shortcut_name(name)) {
                m_lists.new_files.push_back(std::move(path));
            }
            pump();
        }
    };
    if (auto sections = for_each_section(snapshot, look_at_folder); !sections)
        return failed(sections.error());
    return true;
}

bool LiveComparison::find_missing_or_changed_files()
{
    activity("finding missing or changed old files");
    doing_what("Finding missing or changed old files");
    auto reader = reopen_after_folder_list();
    if (!reader)
        return failed(reader.error());
    survey::SnapshotReader snapshot(*reader, m_sources.snapshot_file_name);

    auto look_at_folder = [&](std::optional<std::string> const& folder, std::vector<SnapshotItem> const& entries) {
        // Nothing stored means nothing that could be missing. Entries before the first header have
        // no folder and go on, to be tested one by one.
        if (entries.empty() || (folder && old_folder_passed_over(*folder)))
            return;
        FolderFiles const* files = folder ? files_of_old_folder(*folder) : nullptr;
        auto pairs = pair_section(folder, entries, files);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            activity("checking existance of " + entries[i].path);
            // The folder's listing answers for the files directly in it; an
            // entry outside it is tested on its own.
            std::optional<platform::DirectoryEntry> found;
            // When the folder is gone or cannot be listed there is no index, `found` stays empty
            // and look_at_file treats the file as missing. An index implies a listing, so `files`
            // is not null where it is used.
            if (pairs.in_folder[i]) {
                if (auto index = pairs.current_of_entry[i])
                    found = (*files)[*index];
            } else if (common::file_exists(entries[i].path)) {
                // Says only that the file exists. For a size or time that is negative in the
                // entry, look_at_file asks the disk itself.
                found.emplace();
            }
            look_at_file(entries[i], found);
        }
    };
    if (auto sections = for_each_section(snapshot, look_at_folder); !sections)
        return failed(sections.error());
    return true;
}

// One old file against what was found of it now: removed or changed.
void LiveComparison::look_at_file(SnapshotItem const& item, std::optional<platform::DirectoryEntry> const& found)
{
    std::string const& path = item.path;
    if (!found) {
        if (m_settings.report_files_removed && !survey::is_internet_file(path) && !is_temp(path)) {
            m_lists.deleted_files.push_back(path);
        }
        return;
    }
    // Internet activity counts here as well, because a changed cache file is listed under that
    // setting even when both size and date reports are off.
    bool const look_at_changes
        = m_settings.report_size_changes || m_settings.report_date_changes || m_settings.report_internet_activity;
    std::int64_t old_size = survey::parse_snapshot_size(item.size);
    // A stored size or date of -1 gives nothing to compare with, so such a file is never reported
    // as changed, only as removed when it is missing.
    if (!look_at_changes || old_size == -1 || item.date == "-1")
        return;

    activity("Checking size of " + path);
    std::int64_t new_size = 0;
    if (found->size >= 0) {
        new_size = found->size;
    } else if (auto size = platform::file_size(path)) {
        new_size = *size;
    } else {
        report(size.error());
    }
    activity("Checking time/date of " + path);
    std::string new_date;
    if (found->mtime >= 0) {
        new_date = platform::file_date_text(found->mtime);
    } else if (auto mtime = platform::file_mtime(path)) {
        new_date = platform::file_date_text(*mtime);
    } else {
        report(mtime.error());
    }

    bool size_differs = new_size != old_size;
    // Dates are compared as text, so file_date_text must write them in the same form that the
    // snapshot holds.
    bool date_differs = !platform::equals_ignoring_case(new_date, item.date);
    if (!size_differs && !date_differs)
        return;
    // Decided before the size and date settings are looked at: a cache file goes to the Internet
    // list for either difference, or nowhere, but never to the changed files.
    if (survey::is_internet_file(path)) {
        if (!is_temp(path) && m_settings.report_internet_activity && !survey::is_internet_index(path))
            m_lists.internet_files.push_back(path);
        return;
    }
    if (is_temp(path) || survey::is_swap_or_registry_file(path, m_sources.windows_folder))
        return;
    // A difference counts only under its own setting. If the size went from 100 to 120, the date
    // is the same and only date changes are reported, both halves are false and the file is not
    // listed.
    bool counts = (size_differs && m_settings.report_size_changes) || (date_differs && m_settings.report_date_changes);
    if (!counts || survey::ends_in_own_shortcut(path))
        return;
    m_lists.changed_files.push_back({ path, survey::change_details(old_size, new_size, item.date, new_date) });
}

bool LiveComparison::compare_config_files()
{
    activity("finding end of file data (start of AUTOEXE.BAT data)");
    auto reader = reopen_after_folder_list();
    if (!reader)
        return failed(reader.error());
    survey::SnapshotReader snapshot(*reader, m_sources.snapshot_file_name);
    // The snapshot reader works on *reader, so skipping moves that reader to the stored
    // configuration copies, and the loop below reads on from there.
    if (auto skip = snapshot.skip_to_files_end(); !skip)
        return failed(skip.error());

    survey::ComparisonProgress progress;
    progress.set_current_activity = [this](std::string const& text) { activity(text); };
    progress.set_doing_what = [this](std::string const& text) { doing_what(text); };
    progress.pump = [this] { pump(); };
    auto files = survey::config_files(m_sources.windows_folder);
    // One reader runs through all the stored copies, so the files must be taken in the order in
    // which they were stored. The same index selects the entry of config_changes.
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto diff = survey::compare_config_file_quietly(files[i].path, files[i].end_line, *reader, progress);
        if (!diff) {
            // A file that could not be read is skipped; the stored copies stay in step.
            if (!failed(diff.error()))
                return false;
            continue;
        }
        m_lists.config_changes[i].diff = std::move(diff.value());
    }
    return true;
}

ChangeLists LiveComparison::run()
{
    auto const& s = m_settings;
    bool const folders
        = s.report_dirs_added || s.report_dirs_removed || s.report_files_added || s.report_internet_activity;
    bool const files
        = s.report_files_removed || s.report_size_changes || s.report_date_changes || s.report_internet_activity;
    // The listings that the walk takes serve the new-file steps and the file step.
    m_keep_listings = files || (folders && s.report_files_added);

    // Done whatever the settings are, since it also finds the end of the folder list, which the
    // file step and the configuration step start from.
    bool complete = find_drive_letters();
    if (complete && folders) {
        walk_drives();
        // The walk comes before this step because compare_folders needs both lists, and the drive
        // letters needed for the walk are already known.
        complete = read_old_folders();
        if (complete) {
            compare_folders();
            m_current = {};
            m_old = {};
            if (s.report_files_added) {
                list_files_of_new_folders();
                complete = find_new_files_in_old_folders();
            }
        }
    }
    if (complete && files)
        complete = find_missing_or_changed_files();
    // No step after this one looks at folder listings. Pointers got from files_of end here.
    m_listings.clear();
    if (complete)
        complete = compare_config_files();
    if (!complete && m_progress.snapshot_incomplete)
        m_progress.snapshot_incomplete();
    return std::move(m_lists);
}

} // namespace

ChangeLists compare_since_start(LiveSources const& sources, LiveProgress const& progress)
{
    return LiveComparison(sources, progress).run();
}

std::string drive_unreadable_text(char letter)
{
    return std::string("Unable to read drive ") + letter + ". Possibly no disk there. Skipping that drive.";
}

} // namespace viewer
