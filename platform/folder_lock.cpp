#include "platform/folder_lock.h"

#include "platform/errors.h"
#include "platform/windows_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

korvane::Result<FolderLock> lock_folder(std::string_view windows_folder)
{
    auto host = resolve(windows_folder);
    if (!host)
        return host.error();
    if (!host->is_folder)
        return make_error(kPathNotFound, std::string(windows_folder));
    return lock_host_folder(host->path, windows_folder);
}

korvane::Result<FolderLock> lock_host_folder(std::filesystem::path const& folder, std::string_view name)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return error_from_errno(errno, std::string(name));
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        int saved = errno;
        close(fd);
        if (saved == EWOULDBLOCK)
            return make_error(kFileAlreadyOpen, std::string(name));
        return error_from_errno(saved, std::string(name));
    }
    return FolderLock(fd);
}

} // namespace platform
