#include "platform/file_operations.h"

#include "platform/errors.h"
#include "platform/host_file.h"
#include "platform/windows_path.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

korvane::Result<struct stat> status_of(std::string_view path)
{
    auto host = resolve(path);
    if (!host)
        return host.error();
    if (!host->exists)
        return missing_error(*host, std::string(path));
    struct stat st { };
    if (lstat(host->path.c_str(), &st) != 0)
        return error_from_errno(errno, std::string(path));
    return st;
}

// A file that exists (not a folder) on a drive that takes writes: what
// deleting or cutting a file needs before it touches anything.
korvane::Result<HostPath> existing_writable_file(std::string_view path)
{
    auto host = resolve(path);
    if (!host)
        return host.error();
    if (!host->exists || host->is_folder)
        return missing_error(*host, std::string(path));
    if (auto writable = check_writable_drive(*host, path); !writable)
        return writable.error();
    return host;
}

// Makes the folder's entries (a new name, a rename) last across a power loss.
void sync_folder(fs::path const& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The work file of a copy to `target`: a known name beside it, hidden, that
// no listing shows. The copy holds a lock on it while it writes, so a work
// file that nobody holds was left by a copy that never ended.
fs::path work_file_beside(fs::path const& target)
{
    auto name = "." + target.filename().string() + kCopyWorkSuffix;
    return target.parent_path() / name;
}

// Removes the work file at `path` when no copy holds it; true when it is gone.
bool remove_if_abandoned(fs::path const& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st { };
    bool abandoned = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    bool gone = abandoned && unlink(path.c_str()) == 0;
    close(fd);
    return gone;
}

// Creates the work file of a copy and takes its lock. A work file that a
// killed copy left is removed first; one that a running copy holds makes
// this copy fail with 55 (file already open).
korvane::Result<HostFile> create_work_file(fs::path const& work, std::string_view to)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        HostFile out(open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.fd() < 0) {
            if (errno != EEXIST)
                return error_from_errno(errno, std::string(to));
            if (!remove_if_abandoned(work))
                return make_error(kFileAlreadyOpen, std::string(to));
            continue;
        }
        struct stat st { };
        // A sweep may have taken the name away between the creation and the lock.
        if (flock(out.fd(), LOCK_EX | LOCK_NB) == 0 && fstat(out.fd(), &st) == 0 && st.st_nlink > 0)
            return out;
    }
    return make_error(kFileAlreadyOpen, std::string(to));
}

// The process's file-creation mask, read afresh (it is the user's setting
// and may change); owner-only when the system does not tell it.
mode_t creation_mask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    return 077;
}

int copy_bytes(int from, int to)
{
    static constexpr std::size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    while (true) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (int result = write_all(to, buffer.data(), static_cast<std::size_t>(got)); result != 0)
            return result;
    }
}

// Copies `source` (open) to `target` through a temporary name beside it.
korvane::Result<void> copy_into_place(
    HostFile& source, struct stat const& source_status, fs::path const& target, std::string_view to)
{
    auto temporary = work_file_beside(target);
    auto created = create_work_file(temporary, to);
    if (!created)
        return created.error();
    HostFile out = std::move(created.value());
    auto fail = [&](int error) -> korvane::Result<void> {
        out.close();
        unlink(temporary.c_str());
        return error_from_errno(error, std::string(to));
    };
    if (int result = copy_bytes(source.fd(), out.fd()); result != 0)
        return fail(result);
    // The copy keeps the file's permission bits (read-only stays read-only)
    // as far as the creation mask lets a new file have them, as any copy
    // does, and its date.
    fchmod(out.fd(), source_status.st_mode & 0777 & ~creation_mask());
    timespec times[2] = { source_status.st_atim, source_status.st_mtim };
    futimens(out.fd(), times);
    if (fsync(out.fd()) != 0 && errno != EINVAL)
        return fail(errno);
    // Renamed while its lock is held, so no sweep takes it for a leftover.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    if (int result = out.close(); result != 0)
        return error_from_errno(result, std::string(to));
    sync_folder(target.parent_path());
    return {};
}

std::string last_component(std::string_view path)
{
    auto cut = path.find_last_of("\\/");
    if (cut != std::string_view::npos)
        return std::string(path.substr(cut + 1));
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path.substr(2));
    return std::string(path);
}

// The checks every destination of a copy or a rename goes through.
korvane::Result<HostPath> writable_target(std::string_view to)
{
    auto target = resolve(to);
    if (!target)
        return target.error();
    if (auto writable = check_writable_drive(*target, to); !writable)
        return writable.error();
    if (!target->parent_exists)
        return make_error(kPathNotFound, std::string(to));
    struct stat st { };
    if (lstat(target->path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return make_error(kPathFileAccessError, std::string(to));
    return target;
}

} // namespace

korvane::Result<std::int64_t> file_size(std::string_view path)
{
    auto st = status_of(path);
    if (!st)
        return st.error();
    return static_cast<std::int64_t>(S_ISDIR(st->st_mode) ? 0 : st->st_size);
}

korvane::Result<std::int64_t> file_mtime(std::string_view path)
{
    auto st = status_of(path);
    if (!st)
        return st.error();
    return static_cast<std::int64_t>(st->st_mtim.tv_sec);
}

bool is_folder(std::string_view path)
{
    auto host = resolve(path);
    return host && host->is_folder;
}

bool is_file(std::string_view path)
{
    auto host = resolve(path);
    return host && host->exists && !host->is_folder;
}

korvane::Result<void> copy_file(std::string_view from, std::string_view to)
{
    auto source = open_existing_for_reading(from);
    if (!source)
        return source.error();
    struct stat source_status { };
    if (fstat(source->fd(), &source_status) != 0)
        return error_from_errno(errno, std::string(from));
    auto target = writable_target(to);
    if (!target)
        return target.error();
    struct stat st { };
    if (lstat(target->path.c_str(), &st) == 0) {
        // A read-only file is not replaced, as on Windows.
        if (!(st.st_mode & S_IWUSR))
            return make_error(kPermissionDenied, std::string(to));
    }
    posix_fadvise(source->fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return copy_into_place(*source, source_status, target->path, to);
}

korvane::Result<void> replace_file_with(std::string_view path, std::string_view bytes)
{
    auto target = writable_target(path);
    if (!target)
        return target.error();
    auto work = work_file_beside(target->path);
    auto created = create_work_file(work, path);
    if (!created)
        return created.error();
    HostFile out = std::move(created.value());
    auto fail = [&](int error) -> korvane::Result<void> {
        out.close();
        unlink(work.c_str());
        return error_from_errno(error, std::string(path));
    };
    if (int result = write_all(out.fd(), bytes.data(), bytes.size()); result != 0)
        return fail(result);
    if (fsync(out.fd()) != 0 && errno != EINVAL)
        return fail(errno);
    if (::rename(work.c_str(), target->path.c_str()) != 0)
        return fail(errno);
    if (int result = out.close(); result != 0)
        return error_from_errno(result, std::string(path));
    sync_folder(target->path.parent_path());
    return {};
}

void read_ahead(std::string_view path)
{
    auto file = open_existing_for_reading(path);
    if (file)
        posix_fadvise(file->fd(), 0, 0, POSIX_FADV_WILLNEED);
}

korvane::Result<void> rename_file(std::string_view from, std::string_view to)
{
    auto source = resolve(from);
    if (!source)
        return source.error();
    if (!source->exists)
        return missing_error(*source, std::string(from));
    if (auto writable = check_writable_drive(*source, from); !writable)
        return writable.error();
    auto target = writable_target(to);
    if (!target)
        return target.error();
    if (source->is_folder && target->exists && target->path != source->path)
        return make_error(kFileAlreadyExists, std::string(to));

    auto destination = target->path;
    if (target->exists && target->path == source->path) {
        // The same entry under another letter case: take the case as written.
        destination = target->path.parent_path() / last_component(to);
        if (destination == source->path)
            return {};
    }
    if (!source->is_folder) {
        // The file that replaces another is on disk before the old one goes.
        int fd = open(source->path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    if (::rename(source->path.c_str(), destination.c_str()) != 0) {
        int error = errno;
        if (error != EXDEV || source->is_folder)
            return error_from_errno(error, std::string(to));
        // Another drive on another volume: copy, then remove the original.
        if (auto copied = copy_file(from, to); !copied)
            return copied;
        if (unlink(source->path.c_str()) != 0)
            return error_from_errno(errno, std::string(from));
        return {};
    }
    sync_folder(destination.parent_path());
    if (destination.parent_path() != source->path.parent_path())
        sync_folder(source->path.parent_path());
    return {};
}

korvane::Result<void> delete_file(std::string_view path)
{
    auto host = existing_writable_file(path);
    if (!host)
        return host.error();
    if (unlink(host->path.c_str()) != 0)
        return error_from_errno(errno, std::string(path));
    return {};
}

korvane::Result<void> truncate_file(std::string_view path, std::int64_t size)
{
    auto host = existing_writable_file(path);
    if (!host)
        return host.error();
    if (auto own = make_file_our_own(host->path, true, path); !own)
        return own;
    int fd = open(host->path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return error_from_errno(errno, std::string(path));
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
        close(fd);
        return make_error(kPathFileAccessError, std::string(path));
    }
    bool cut = ftruncate(fd, static_cast<off_t>(size)) == 0 && fsync(fd) == 0;
    int saved = errno;
    close(fd);
    if (!cut)
        return error_from_errno(saved, std::string(path));
    return {};
}

bool is_copy_work_name(std::string_view name)
{
    std::string_view const suffix = kCopyWorkSuffix;
    return name.size() > suffix.size() + 1 && name.front() == '.' && name.substr(name.size() - suffix.size()) == suffix;
}

int remove_abandoned_copies(std::string_view folder)
{
    auto host = resolve(folder);
    if (!host || !host->is_folder)
        return 0;
    if (!check_writable_drive(*host, folder))
        return 0;
    int fd = open(host->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    std::vector<std::string> found;
    while (dirent* entry = readdir(dir)) {
        if (is_copy_work_name(entry->d_name))
            found.emplace_back(entry->d_name);
    }
    closedir(dir);
    int removed = 0;
    for (auto const& name : found) {
        if (remove_if_abandoned(host->path / name))
            ++removed;
    }
    return removed;
}

korvane::Result<void> make_folder(std::string_view path, FolderAccess access)
{
    auto host = resolve(path);
    if (!host)
        return host.error();
    if (auto writable = check_writable_drive(*host, path); !writable)
        return writable.error();
    if (host->exists)
        return make_error(kPathFileAccessError, std::string(path));
    if (!host->parent_exists)
        return make_error(kPathNotFound, std::string(path));
    if (mkdir(host->path.c_str(), access == FolderAccess::OwnerOnly ? 0700 : 0777) != 0) {
        int error = errno;
        return error == EEXIST ? make_error(kPathFileAccessError, std::string(path))
                               : error_from_errno(error, std::string(path));
    }
    return {};
}

korvane::Result<void> remove_folder(std::string_view path)
{
    auto host = resolve(path);
    if (!host)
        return host.error();
    if (!host->exists || !host->is_folder)
        return make_error(kPathNotFound, std::string(path));
    if (auto writable = check_writable_drive(*host, path); !writable)
        return writable.error();
    if (rmdir(host->path.c_str()) != 0) {
        int error = errno;
        // A folder that still holds entries, or a drive's root.
        if (error == ENOTEMPTY || error == EEXIST || error == EBUSY || error == EINVAL)
            return make_error(kPathFileAccessError, std::string(path));
        return error_from_errno(error, std::string(path));
    }
    return {};
}

} // namespace platform
