#include "common/data_files_lock.h"

#include "ui/application.h"

namespace common {

korvane::Result<DataFilesLock> DataFilesLock::take(platform::FolderLock& folder, int most_milliseconds)
{
    if (!folder.is_open() || folder.held())
        return DataFilesLock(nullptr);
    auto taken = folder.take_waiting(most_milliseconds, [] { ui::do_events(); });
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
