#pragma once
// The machine's lock: an exclusive lock on the install folder itself, taken
// by whichever program rewrites or appends to the data files there, for as
// long as it does. It leaves no file behind: the lock is on the folder's own
// entry, and the kernel lets it go with the last descriptor, so a killed
// holder never blocks the next.
//
// The folder is opened once, and for as long as the FolderLock lives every
// path inside it (as written when it was opened) is resolved through that
// descriptor: the folder the lock holds is the folder the program writes,
// even when its name is taken away and given to another folder or a link.

#include "base/result.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(FolderLock const&) = delete;
    FolderLock& operator=(FolderLock const&) = delete;

    bool is_open() const { return m_fd >= 0; }
    // The exclusive lock is held now.
    bool held() const { return m_held; }
    int descriptor() const { return m_fd; }

    // Takes the lock without waiting: 55 (file already open) while another
    // holder has it.
    [[nodiscard]] korvane::Result<void> take();
    // Takes the lock, trying again every few milliseconds for at most
    // `most_milliseconds`, and calls `between` (an event pump) between tries.
    [[nodiscard]] korvane::Result<void> take_waiting(int most_milliseconds, std::function<void()> const& between);
    void release();

private:
    friend korvane::Result<FolderLock> open_folder_lock(std::string_view);
    friend korvane::Result<FolderLock> lock_host_folder(std::filesystem::path const&, std::string_view);
    explicit FolderLock(int fd)
        : m_fd(fd)
    {
    }
    void close_folder();
    int m_fd = -1;
    bool m_held = false;
};

// Opens an existing folder for locking (not yet locked) and resolves the
// paths inside it through the open folder from now on. 76 when it does not
// exist, or the error that opening it gave.
[[nodiscard]] korvane::Result<FolderLock> open_folder_lock(std::string_view windows_folder);

// Opens the folder and takes its lock without waiting (55 while held).
[[nodiscard]] korvane::Result<FolderLock> lock_folder(std::string_view windows_folder);
// The same on a host folder (the machine's own folders), `name` in the
// errors; its paths are not resolved through it.
[[nodiscard]] korvane::Result<FolderLock> lock_host_folder(std::filesystem::path const& folder, std::string_view name);

// One running copy of a program per folder: a claim the kernel lets go when
// the process ends, however it ends, and that leaves no file behind.
class ProgramClaim {
public:
    ProgramClaim() = default;
    ~ProgramClaim();
    ProgramClaim(ProgramClaim&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    ProgramClaim& operator=(ProgramClaim&& other) noexcept;
    ProgramClaim(ProgramClaim const&) = delete;
    ProgramClaim& operator=(ProgramClaim const&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    friend korvane::Result<ProgramClaim> claim_program(std::string_view, std::string_view);
    explicit ProgramClaim(int fd)
        : m_fd(fd)
    {
    }
    int m_fd = -1;
};

// Claims `program` for the folder (the folder itself, whatever its name):
// 55 while another process holds the claim.
[[nodiscard]] korvane::Result<ProgramClaim> claim_program(std::string_view windows_folder, std::string_view program);

} // namespace platform
