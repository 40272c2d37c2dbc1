/*
 * Holds folders open and locks them with flock, and lets a program claim a folder through a bound
 * socket. A FolderLock owns its descriptor: open_folder_lock opens and anchors the folder without
 * locking it, take() or take_waiting() gets the lock, and release() gives it up but keeps the
 * folder open for another take(). lock_folder does the opening and the first take() in one call. A
 * ProgramClaim is separate from these locks and lasts as long as its socket stays open.
 */
#include "platform/folder_lock.h"

#include "platform/errors.h"
#include "platform/host_signals.h"
#include "platform/windows_path.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kRetryMilliseconds = 20;

// The caller owns the returned descriptor and must close it. A path that resolves to something
// other than a folder gives 76.
korvane::Result<int> open_folder(std::string_view windows_folder)
{
    auto host = resolve(windows_folder);
    if (!host)
        return host.error();
    if (!host->is_folder)
        return make_error(kPathNotFound, std::string(windows_folder));
    int fd = open(host->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return error_from_errno(errno, std::string(windows_folder));
    return fd;
}

} // namespace

FolderLock::~FolderLock()
{
    close_folder();
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(other.m_fd)
    , m_held(other.m_held)
{
    other.m_fd = -1;
    other.m_held = false;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        // Whatever this object held is unlocked and closed first; otherwise its descriptor would
        // leak when overwritten.
        close_folder();
        m_fd = other.m_fd;
        m_held = other.m_held;
        other.m_fd = -1;
        other.m_held = false;
    }
    return *this;
}

void FolderLock::close_folder()
{
    if (m_fd < 0)
        return;
    // The anchor is dropped while the descriptor is still open: once closed, its number can be
    // given to another file.
    drop_anchor(m_fd);
    // Closing also ends the flock, so no separate unlock is needed as long as the descriptor has
    // not been duplicated.
    close(m_fd);
    m_fd = -1;
    m_held = false;
}

// Never blocks: a lock held elsewhere gives 55 at once, and a lock already held here counts as
// success. Errors carry an empty path, since the object does not know its folder's name;
// lock_folder and lock_host_folder fill it in.
korvane::Result<void> FolderLock::take()
{
    if (m_fd < 0)
        return make_error(kBadFileNameOrNumber, {});
    if (m_held)
        return {};
    while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return make_error(kFileAlreadyOpen, {});
        return error_from_errno(errno, {});
    }
    m_held = true;
    return {};
}

// Only error 55 is retried; any other failure returns at once. The deadline is checked after a
// try, so a limit of 0 still tries once. With 50 and full 20 ms waits, tries fall at about 0, 20,
// 40 and 60 ms, and the last one ends it. `between` runs after each wait, and its own time counts
// towards the limit.
korvane::Result<void> FolderLock::take_waiting(int most_milliseconds, std::function<void()> const& between)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(most_milliseconds);
    while (true) {
        auto taken = take();
        if (taken || taken.error().number != kFileAlreadyOpen || std::chrono::steady_clock::now() >= give_up)
            return taken;
        wait_for_host_signal(kRetryMilliseconds);
        if (between)
            between();
    }
}

// Does nothing to the file when the lock is not held, so it may be called repeatedly.
void FolderLock::release()
{
    if (m_fd >= 0 && m_held)
        flock(m_fd, LOCK_UN);
    m_held = false;
}

korvane::Result<FolderLock> open_folder_lock(std::string_view windows_folder)
{
    auto fd = open_folder(windows_folder);
    if (!fd)
        return fd.error();
    // Without /proc the paths go by name, as they did before the folder was held.
    (void)anchor_folder(windows_folder, *fd);
    return FolderLock(*fd);
}

korvane::Result<FolderLock> lock_folder(std::string_view windows_folder)
{
    auto lock = open_folder_lock(windows_folder);
    if (!lock)
        return lock.error();
    // On failure the local lock goes out of scope, which drops the anchor and closes the folder.
    if (auto taken = lock->take(); !taken) {
        auto error = taken.error();
        error.path = std::string(windows_folder);
        return error;
    }
    return std::move(lock.value());
}

// Takes a host path as it stands, without resolve() and without anchoring the folder; `name`
// serves only as the path shown in errors.
korvane::Result<FolderLock> lock_host_folder(std::filesystem::path const& folder, std::string_view name)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return error_from_errno(errno, std::string(name));
    FolderLock lock(fd);
    if (auto taken = lock.take(); !taken) {
        auto error = taken.error();
        error.path = std::string(name);
        return error;
    }
    return lock;
}

ProgramClaim::~ProgramClaim()
{
    if (m_fd >= 0)
        close(m_fd);
}

ProgramClaim& ProgramClaim::operator=(ProgramClaim&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

// The claim is a socket bound to a name in the kernel's abstract namespace,
// made of the program and the folder's device and inode: no file is made,
// and the name is free again the moment its process ends.
korvane::Result<ProgramClaim> claim_program(std::string_view windows_folder, std::string_view program)
{
    auto folder = open_folder(windows_folder);
    if (!folder)
        return folder.error();
    struct stat st { };
    int stat_result = fstat(*folder, &st);
    // Saved before close(), which may overwrite errno. The folder can be closed already here, as
    // only its device and inode are needed.
    int stat_error = errno;
    close(*folder);
    if (stat_result != 0)
        return error_from_errno(stat_error, std::string(windows_folder));
    std::string name
        = "korvane:" + std::string(program) + ":" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The abstract name starts after a zero byte, so one byte of sun_path is not available to the
    // text.
    if (name.size() + 1 > sizeof address.sun_path)
        name.resize(sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return error_from_errno(errno, std::string(windows_folder));
    // The length is part of an abstract name, so it must count just the bytes used. Program "rec"
    // on device 2049, inode 77 gives "korvane:rec:2049:77", 19 bytes, and a length of the path's
    // offset + 1 + 19.
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<sockaddr const*>(&address), length) != 0) {
        int error = errno;
        close(fd);
        // Another socket is bound to the same name, so the claim is taken; callers see 55, as with
        // a held folder lock.
        if (error == EADDRINUSE)
            return make_error(kFileAlreadyOpen, std::string(windows_folder));
        return error_from_errno(error, std::string(windows_folder));
    }
    return ProgramClaim(fd);
}

} // namespace platform
