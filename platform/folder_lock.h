#pragma once
// An exclusive lock on a folder itself, held for as long as the FolderLock
// lives (and by the process until it ends, whatever way it ends). It leaves
// no file behind: the lock is on the folder's own entry, and the kernel lets
// it go with the last descriptor, so a killed holder never blocks the next.

#include "base/result.h"

#include <filesystem>
#include <string_view>

namespace platform {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(FolderLock const&) = delete;
    FolderLock& operator=(FolderLock const&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    friend korvane::Result<FolderLock> lock_host_folder(std::filesystem::path const&, std::string_view);
    explicit FolderLock(int fd) : m_fd(fd) { }
    int m_fd = -1;
};

// Takes the lock on an existing folder without waiting. Fails with 55 (file
// already open) while another holder has it, with 76 when the folder does not
// exist, or with the error that opening the folder gave.
[[nodiscard]] korvane::Result<FolderLock> lock_folder(std::string_view windows_folder);
// The same on a host folder (the machine's own folders), `name` in the errors.
[[nodiscard]] korvane::Result<FolderLock> lock_host_folder(std::filesystem::path const& folder, std::string_view name);

} // namespace platform
