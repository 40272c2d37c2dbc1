#pragma once
// Holding the machine's lock while a program writes the data files of the
// install folder ("Report.dat", "Snapshot.dat", "ORNEX.ini"). The lock is
// the install folder's own (platform/folder_lock.h), held open by the
// program; another holder is waited for a moment.

#include "base/result.h"
#include "platform/folder_lock.h"

namespace common {

// How long a viewer or the uninstaller waits for a writer to end.
inline constexpr int kDataFilesWaitMilliseconds = 3000;

class DataFilesLock {
public:
    // Takes `folder`'s lock, waiting at most `most_milliseconds`: 55 (file
    // already open) when another program still holds it then. A folder that
    // is not open (it could not be opened) is not locked and gives no error:
    // the writes that follow fail on their own.
    [[nodiscard]] static korvane::Result<DataFilesLock> take(
        platform::FolderLock& folder, int most_milliseconds = kDataFilesWaitMilliseconds);
    DataFilesLock(DataFilesLock&& other) noexcept
        : m_folder(other.m_folder)
    {
        other.m_folder = nullptr;
    }
    DataFilesLock& operator=(DataFilesLock&&) = delete;
    DataFilesLock(DataFilesLock const&) = delete;
    ~DataFilesLock();

private:
    explicit DataFilesLock(platform::FolderLock* taken)
        : m_folder(taken)
    {
    }
    platform::FolderLock* m_folder = nullptr; // the lock this holder took, to release
};

} // namespace common
