#pragma once
// Opening files of the machine on the host, shared by the file operations and
// the text files of this folder. Links, FIFOs, sockets and devices are never
// opened: they do not exist for the programs.

#include "base/result.h"
#include "platform/windows_path.h"

#include <string_view>

namespace platform {

// A host file descriptor that closes itself.
class HostFile {
public:
    HostFile() = default;
    explicit HostFile(int fd)
        : m_fd(fd)
    {
    }
    HostFile(HostFile&& other) noexcept
        : m_fd(other.release())
    {
    }
    HostFile& operator=(HostFile&& other) noexcept;
    ~HostFile();

    int fd() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes and reports the errno of close, 0 when it succeeded.
    int close();

private:
    int m_fd = -1;
};

// Opens an existing regular file for reading: 53/76 when it is missing, 52 for a bad name.
[[nodiscard]] korvane::Result<HostFile> open_existing_for_reading(std::string_view windows_path);

enum class WriteMode { Create, Append };
// Opens a file for writing, creating it with `mode` when missing. A read-only
// drive or a read-only file gives 70, a missing folder 76, a folder or a
// special file of that name 75.
[[nodiscard]] korvane::Result<HostFile> open_for_writing(std::string_view windows_path, WriteMode, unsigned mode);

// A regular file at `path` that has other names too (a hard link) is replaced
// by a file of its own, written beside it and renamed over it (with its bytes
// when `keep_content`): writing it then never reaches the other names.
[[nodiscard]] korvane::Result<void> make_file_our_own(
    std::filesystem::path const& path, bool keep_content, std::string_view windows_path);

// Fails with 70 when the path's drive is read-only.
[[nodiscard]] korvane::Result<void> check_writable_drive(HostPath const&, std::string_view windows_path);

// Writes all of `bytes`, retrying after short writes; returns the errno, 0 on success.
int write_all(int fd, char const* bytes, std::size_t size);

} // namespace platform
