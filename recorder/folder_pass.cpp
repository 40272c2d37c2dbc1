// The folder pass: the walk's folders against the snapshot's folder list,
// paired one to one (survey/folder_pairing.h), from the first position where
// the lists differ. New folders are recorded (and
// kept for the file pass), removed ones are recorded once their absence is
// certain.

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "recorder/change_detection.h"
#include "survey/folder_list_difference.h"
#include "survey/folder_pairing.h"
#include "survey/report_file.h"

namespace recorder::detection {

// The pairing serves the folder comparison; the file pass keeps of it
// where each old folder is found now. The old list goes with it.
PassEnd ChangeDetection::pair_and_compare_folders(bool folder_step)
{
    PassEnd end = PassEnd::Done;
    {
        survey::FolderPairing pairing(m_old_folders, m_state.current_folders);
        m_old_folder_places = survey::StoredFolderPlaces(m_old_folders, pairing);
        if (folder_step)
            end = compare_folders(pairing);
        if (end == PassEnd::Done)
            carry_old_folders_below_unreadable(pairing);
    }
    m_old_folders = survey::FolderList();
    return end;
}

PassEnd ChangeDetection::compare_folders(survey::FolderPairing const& pairing)
{
    auto const& current = m_state.current_folders;
    auto const& old = m_old_folders;
    auto const from = survey::first_folder_difference(old, current, [this] { return pump() == PassEnd::Done; });
    if (m_state.abandoned)
        return PassEnd::Abandoned;
    if (!from)
        return PassEnd::Done;

    for (std::size_t x = *from; x < current.size(); ++x) {
        if (auto end = pump(); end != PassEnd::Done)
            return end;
        if (pairing.taken(x))
            continue;
        auto const& folder = current[x];
        m_new_folders.push_back(folder);
        if (m_settings.report_dirs_added && !ignored_temp(folder))
            write_report(survey::record_line(survey::RecordCode::NewFolder, folder));
    }
    if (!m_settings.report_dirs_removed)
        return PassEnd::Done;
    // A folder that this walk found exists; only the others are tested on
    // disk, where the walk's own spelling of their paired ancestor leads.
    for (std::size_t x = *from; x < old.size(); ++x) {
        if (auto end = pump(); end != PassEnd::Done)
            return end;
        if (pairing.current_of(x))
            continue;
        auto const& folder = old[x];
        auto now = pairing.spelt_now(x);
        if (carried(now))
            continue;
        bool gone = pairing.certainly_gone(x) || folder_is_gone(now);
        if (!gone || ignored_temp(folder))
            continue;
        write_report(survey::record_line(survey::RecordCode::RemovedFolder, folder));
    }
    return PassEnd::Done;
}

bool ChangeDetection::carried(std::string_view folder) const
{
    if (m_unreadable_folders.empty())
        return false;
    for (auto slash = folder.find('\\'); slash != std::string_view::npos; slash = folder.find('\\', slash + 1)) {
        if (m_unreadable_folders.count(std::string(folder.substr(0, slash + 1))))
            return true;
    }
    return false;
}

// The old folders below a folder that could not be listed stay in the new
// snapshot's list as they were, after the walk's own folders (the same
// place at every run while the folder stays unreadable, so an unchanged
// tree stays one pass). Once it can be read again they pair with what the
// walk finds there.
void ChangeDetection::carry_old_folders_below_unreadable(survey::FolderPairing const& pairing)
{
    if (m_unreadable_folders.empty())
        return;
    survey::FolderList kept;
    for (std::size_t x = 0; x < m_old_folders.size(); ++x) {
        if (pairing.current_of(x))
            continue;
        auto now = pairing.spelt_now(x);
        if (carried(now))
            kept.push_back(std::move(now));
    }
    for (auto& folder : kept)
        m_state.current_folders.push_back(std::move(folder));
}

// A folder whose existence cannot be tested (a name that no folder can
// have) is logged and not taken as removed. A folder on a drive that
// cannot be opened at all (its mapping points nowhere, no medium) is gone
// with the drive, as the drive's files are: the removal of its tree is
// reported whole, and the tree comes back as added with the drive. Such a
// drive is logged once.
bool ChangeDetection::folder_is_gone(std::string const& folder)
{
    // A file of the folder's name is not the folder: the folder is gone.
    auto host = platform::resolve(folder);
    if (host)
        return !host->is_folder;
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

} // namespace recorder::detection
