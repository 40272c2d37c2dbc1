/*
 * Turns Windows paths into open descriptors of regular files, owned by an object that closes them.
 * Reading and writing take the same path: resolve the name, refuse what the lookup already rules
 * out, open without following a link or blocking, then check the descriptor itself, because the
 * name may have changed hands since the lookup. Writing first gives a file with several names a
 * copy of its own. Failures carry the Windows path, not the host one.
 */
#include "platform/host_file.h"

#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

HostFile& HostFile::operator=(HostFile&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then keep -1.
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

HostFile::~HostFile()
{
    close();
}

int HostFile::close()
{
    if (m_fd < 0)
        return 0;
    int result = ::close(m_fd);
    // Forgotten even when close fails: the number may soon belong to another file, and a second
    // close would hit that one. The destructor drops the result, so a caller that cares about a
    // late write error calls close() itself.
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

static korvane::Result<void> make_blocking(int fd, std::string_view windows_path)
{
    // The flags are read first so that the others, such as O_APPEND, survive the change.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return error_from_errno(errno, std::string(windows_path));
    return {};
}

korvane::Result<HostFile> open_existing_for_reading(std::string_view windows_path)
{
    auto host = resolve(windows_path);
    if (!host)
        return host.error();
    if (!host->exists)
        return missing_error(*host, std::string(windows_path));
    if (host->is_folder)
        return make_error(kPathFileAccessError, std::string(windows_path));
    // O_NONBLOCK keeps a FIFO swapped in after the lookup from blocking the open.
    HostFile file(open(host->path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0) {
        int error = errno;
        // ELOOP is a link refused by O_NOFOLLOW, ENXIO for example a socket; both count as
        // missing.
        if (error == ELOOP || error == ENXIO)
            return make_error(kFileNotFound, std::string(windows_path));
        return error_from_errno(error, std::string(windows_path));
    }
    struct stat st { };
    // A FIFO opens without error under O_NONBLOCK, so it is caught only here.
    if (fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return make_error(kFileNotFound, std::string(windows_path));
    if (auto blocking = make_blocking(file.fd(), windows_path); !blocking)
        return blocking.error();
    return file;
}

korvane::Result<void> check_writable_drive(HostPath const& host, std::string_view windows_path)
{
    auto drive = machine().drive(host.drive);
    if (drive && drive->read_only)
        return make_error(kPermissionDenied, std::string(windows_path));
    return {};
}

korvane::Result<void> make_file_our_own(
    std::filesystem::path const& path, bool keep_content, std::string_view windows_path)
{
    struct stat st { };
    // A missing file, or one with a single name, needs no work and counts as success.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return {};
    // The other names keep the file as it is; this name gets a copy of its own.
    HostFile source(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.fd() < 0)
        return error_from_errno(errno, std::string(windows_path));
    // In the same folder, so that the rename stays within one file system.
    auto work = path.parent_path() / ("." + path.filename().string() + kCopyWorkSuffix);
    HostFile out(open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
    // O_EXCL refuses a work file that is already there. This return does not go through `fail`,
    // which would unlink that file.
    if (out.fd() < 0)
        return error_from_errno(errno, std::string(windows_path));
    // Takes the error by value, since close and unlink may overwrite errno.
    auto fail = [&](int error) -> korvane::Result<void> {
        out.close();
        unlink(work.c_str());
        return error_from_errno(error, std::string(windows_path));
    };
    if (flock(out.fd(), LOCK_EX | LOCK_NB) != 0)
        return fail(errno);
    if (keep_content) {
        char buffer[64 * 1024];
        while (true) {
            ssize_t got = ::read(source.fd(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(errno);
            if (got == 0)
                break;
            if (int result = write_all(out.fd(), buffer, static_cast<std::size_t>(got)); result != 0)
                return fail(result);
        }
    }
    // Synced before the rename, so that the name does not move to bytes not yet on disk. EINVAL
    // means the file does not support syncing.
    if (fsync(out.fd()) != 0 && errno != EINVAL)
        return fail(errno);
    // With two names, the old file keeps one and the copy has the other, so each link count is 1.
    if (::rename(work.c_str(), path.c_str()) != 0)
        return fail(errno);
    return {};
}

korvane::Result<HostFile> open_for_writing(std::string_view windows_path, WriteMode mode, unsigned permissions)
{
    auto host = resolve(windows_path);
    if (!host)
        return host.error();
    if (auto writable = check_writable_drive(*host, windows_path); !writable)
        return writable.error();
    if (!host->parent_exists)
        return make_error(kPathNotFound, std::string(windows_path));
    struct stat st { };
    // When nothing is there, O_CREAT below makes the file. Create mode asks for no content, as
    // O_TRUNC would drop it anyway.
    if (lstat(host->path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return make_error(kPathFileAccessError, std::string(windows_path));
        // Read-only is the owner's missing write bit, whoever runs the program.
        if (!(st.st_mode & S_IWUSR))
            return make_error(kPermissionDenied, std::string(windows_path));
        // A file with another name elsewhere is never written through.
        if (auto own = make_file_our_own(host->path, mode == WriteMode::Append, windows_path); !own)
            return own.error();
    }
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    flags |= mode == WriteMode::Create ? O_TRUNC : O_APPEND;
    HostFile file(open(host->path.c_str(), flags, static_cast<mode_t>(permissions)));
    if (file.fd() < 0) {
        int error = errno;
        // ENXIO here includes a FIFO that has no reader.
        if (error == ELOOP || error == ENXIO || error == EISDIR)
            return make_error(kPathFileAccessError, std::string(windows_path));
        return error_from_errno(error, std::string(windows_path));
    }
    // Filled anew, since the earlier `st` may describe the file that the copy replaced.
    if (fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return make_error(kPathFileAccessError, std::string(windows_path));
    // A second name made between the test and the open: refused, not written through.
    if (st.st_nlink > 1)
        return make_error(kPathFileAccessError, std::string(windows_path));
    if (auto blocking = make_blocking(file.fd(), windows_path); !blocking)
        return blocking.error();
    return file;
}

int write_all(int fd, char const* bytes, std::size_t size)
{
    // If 60 of 100 bytes are taken, the next turn offers the remaining 40. After an error, the
    // bytes already taken stay written.
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // No progress and no errno: reported as a full disk rather than looping forever.
        if (written == 0)
            return ENOSPC;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace platform
