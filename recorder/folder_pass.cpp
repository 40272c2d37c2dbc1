#include "recorder/folder_pass.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "survey/folder_list_difference.h"
#include "survey/report_file.h"

namespace recorder::detection {

namespace {

// The drives found not ready while the removed folders are tested: each is
// logged once.
using DrivesNotReady = std::unordered_set<std::string>;

// A folder whose existence cannot be tested (a name that no folder can
// have) is logged and not taken as removed. A folder on a drive that
// cannot be opened at all (its mapping points nowhere, no medium) is gone
// with the drive, as the drive's files are: the removal of its tree is
// reported whole, and the tree comes back as added with the drive. Such a
// drive is logged once.
bool folder_is_gone(ComparisonRun const& run, std::string const& folder, DrivesNotReady& drives_not_ready)
{
    // A file of the folder's name is not the folder: the folder is gone.
    auto host = platform::resolve(folder);
    if (host)
        return !host->is_folder;
    auto number = host.error().number;
    if (number == platform::kPathNotFound)
        return true;
    if (number == platform::kDiskNotReady) {
        if (drives_not_ready.insert(platform::to_lower_ascii(folder.substr(0, 1))).second)
            run.log(host.error());
        return true;
    }
    run.log(host.error());
    return false;
}

// Records the new folders from the first difference on (and answers them)
// and the removed ones.
PassEnd compare_folders(ComparisonRun const& run, survey::FolderList const& old, survey::FolderList const& current,
    survey::FolderPairing const& pairing, UnreadableFolders const& unreadable, survey::FolderList& new_folders)
{
    auto const& settings = run.settings();
    auto const from = survey::first_folder_difference(old, current, [&run] { return run.pump() == PassEnd::Done; });
    if (run.state().abandoned)
        return PassEnd::Abandoned;
    if (!from)
        return PassEnd::Done;

    for (std::size_t x = *from; x < current.size(); ++x) {
        if (auto end = run.pump(); end != PassEnd::Done)
            return end;
        if (pairing.taken(x))
            continue;
        auto const& folder = current[x];
        new_folders.push_back(folder);
        if (settings.report_dirs_added && !run.ignored_temp(folder))
            run.write_report(survey::record_line(survey::RecordCode::NewFolder, folder));
    }
    if (!settings.report_dirs_removed)
        return PassEnd::Done;
    // A folder that this walk found exists; only the others are tested on
    // disk, where the walk's own spelling of their paired ancestor leads.
    DrivesNotReady drives_not_ready;
    for (std::size_t x = *from; x < old.size(); ++x) {
        if (auto end = run.pump(); end != PassEnd::Done)
            return end;
        if (pairing.current_of(x))
            continue;
        auto const& folder = old[x];
        auto now = pairing.spelt_now(x);
        if (unreadable.cover(now))
            continue;
        bool gone = pairing.certainly_gone(x) || folder_is_gone(run, now, drives_not_ready);
        if (!gone || run.ignored_temp(folder))
            continue;
        run.write_report(survey::record_line(survey::RecordCode::RemovedFolder, folder));
    }
    return PassEnd::Done;
}

survey::FolderList old_folders_below_unreadable(
    survey::FolderList const& old, survey::FolderPairing const& pairing, UnreadableFolders const& unreadable)
{
    survey::FolderList kept;
    if (unreadable.empty())
        return kept;
    for (std::size_t x = 0; x < old.size(); ++x) {
        if (pairing.current_of(x))
            continue;
        auto now = pairing.spelt_now(x);
        if (unreadable.cover(now))
            kept.push_back(std::move(now));
    }
    return kept;
}

} // namespace

FolderPassResult folder_pass(
    ComparisonRun const& run, survey::FolderList old_folders, WalkFindings const& walk, CompareFolders compare)
{
    FolderPassResult result;
    survey::FolderPairing pairing(old_folders, walk.folders);
    result.old_folder_places = survey::StoredFolderPlaces(old_folders, pairing);
    if (compare == CompareFolders::Yes)
        result.end = compare_folders(run, old_folders, walk.folders, pairing, walk.unreadable, result.new_folders);
    if (result.end == PassEnd::Done)
        result.carried_folders = old_folders_below_unreadable(old_folders, pairing, walk.unreadable);
    return result;
}

} // namespace recorder::detection
