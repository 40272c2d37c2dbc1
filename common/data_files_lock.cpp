#include "common/data_files_lock.h"

namespace common {

korvane::Result<DataFilesLock> DataFilesLock::take(platform::FolderLock& folder, int most_milliseconds)
{
    if (!folder.is_open() || folder.held())
        return DataFilesLock(nullptr);
    // No window events meanwhile: the wait is short, and a click let through
    // now (Exit, a second purge) would act in the middle of this write.
    auto taken = folder.take_waiting(most_milliseconds, nullptr);
    if (!taken)
        return taken.error();
    return DataFilesLock(&folder);
}

DataFilesLock::~DataFilesLock()
{
    if (m_folder)
        m_folder->release();
}

} // namespace common
