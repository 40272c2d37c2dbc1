// The folder pass: the walk's folders against the snapshot's folder list,
// from the first position where they differ. New folders are recorded (and
// kept for the file pass), removed ones are recorded once their absence is
// certain.

#include "recorder/change_detection.h"

#include "common/file_tests.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "survey/folder_list_difference.h"
#include "survey/report_file.h"

namespace recorder::detection {

// The snapshot's folders paired with this walk's, exact first (pair_names).
// The file steps keep what they need of it: the spelling this walk found
// for an old folder spelt in another letter case, and the old folders whose
// name, ignoring case, this walk gave to another folder (a case sibling
// that is gone: a lookup ignoring case would find the sibling).
void ChangeDetection::pair_old_folders()
{
    auto const& current = m_state.current_folders;
    m_folder_pairs = survey::pair_names(std::vector<std::string_view>(m_old_folders.begin(), m_old_folders.end()),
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

PassEnd ChangeDetection::compare_folders()
{
    auto const& current = m_state.current_folders;
    auto const& old = m_old_folders;
    auto const from = survey::first_folder_difference(old, current, [this] { return pump() == PassEnd::Done; });
    if (m_state.abandoned)
        return PassEnd::Abandoned;
    if (!from)
        return PassEnd::Done;

    auto const& pairs = m_folder_pairs;
    for (std::size_t x = *from; x < current.size(); ++x) {
        KORVANE_PASS(pump());
        if (pairs.current_taken[x])
            continue;
        auto const& folder = current[x];
        m_new_folders.push_back(folder);
        if (m_settings.report_dirs_added && !ignored_temp(folder))
            write_report(survey::record_line(survey::RecordCode::NewFolder, folder));
    }
    if (!m_settings.report_dirs_removed)
        return PassEnd::Done;
    // A folder that this walk found exists; only the others are tested on disk.
    for (std::size_t x = *from; x < old.size(); ++x) {
        KORVANE_PASS(pump());
        if (pairs.current_of_stored[x])
            continue;
        auto const& folder = old[x];
        bool gone = m_gone_siblings.count(folder) != 0 || folder_is_gone(folder);
        if (!gone || ignored_temp(folder))
            continue;
        write_report(survey::record_line(survey::RecordCode::RemovedFolder, folder));
    }
    return PassEnd::Done;
}

// A folder whose existence cannot be tested (a name that no folder can
// have) is logged and not taken as removed. A folder on a drive that
// cannot be opened at all (its mapping points nowhere, no medium) is gone
// with the drive, as the drive's files are: the removal of its tree is
// reported whole, and the tree comes back as added with the drive. Such a
// drive is logged once.
bool ChangeDetection::folder_is_gone(std::string const& folder)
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

} // namespace recorder::detection
