/*
 * Reads and writes files line by line through buffers of about 256 KiB. The reader's read_line(),
 * position() and seek() work on one block that State::fill() replaces when it is used up. The
 * writer gathers lines in memory, so a successful write_line() may not have reached the file yet;
 * flush() hands them on, and close() is where the last failure shows. Once the writer has an error
 * it keeps it and writes nothing more.
 */
#include "platform/text_file.h"

#include "platform/errors.h"
#include "platform/host_file.h"
#include "platform/windows_path.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kReadBufferSize = 256 * 1024;
// Lines are gathered up to this many bytes before one write; the buffer
// starts smaller, so that the many small files cost little.
constexpr std::size_t kWriteBufferSize = 256 * 1024;
constexpr std::size_t kFirstWriteBuffer = 64 * 1024;

} // namespace

// Empty lines are kept, and an ending at the very end adds no line after it: "a\n\nb\r\n" gives
// "a", "" and "b".
std::vector<std::string> split_lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(bytes.substr(start, i - start));
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.substr(start));
    return lines;
}

// The reader keeps one buffer of the file: `buffer` holds the bytes from file
// offset `buffer_offset`, `next` is the first byte not yet read. A CR that is
// the last byte of the buffer is decided only after the next fill, so a CR LF
// split by the buffer edge still ends one line.
constexpr std::size_t kRememberedPositions = 1024;

// For a file, the descriptor's own offset stands at buffer_offset plus buffer.size(), which is
// where fill() reads on. For given bytes the buffer is the whole content and buffer_offset stays
// 0.
struct TextReader::State {
    HostFile file;
    bool from_bytes = false;
    std::string buffer;
    std::uint64_t buffer_offset = 0;
    std::size_t next = 0;
    bool end_of_file = false;
    std::size_t lines_read = 0;
    std::optional<korvane::Error> error;
    struct stat opened_status { };
    // Line numbers of the latest positions handed out, so seek() restores
    // line_number(): a ring, so handing out a place costs two stores and a
    // reader asked for a place at every line keeps its memory bounded.
    struct Remembered {
        std::uint64_t position;
        std::size_t line;
    };
    mutable std::array<Remembered, kRememberedPositions> remembered {};
    mutable std::size_t remembered_count = 0; // positions handed out so far

    // Reads the next block; false at the end of the file or on a read error.
    bool fill()
    {
        if (from_bytes || end_of_file || file.fd() < 0) {
            end_of_file = true;
            return false;
        }
        // Must come before the resize, since the old block's length moves the offset on: after a
        // first block of 262144 bytes the second starts at offset 262144.
        buffer_offset += buffer.size();
        buffer.resize(kReadBufferSize);
        next = 0;
        while (true) {
            ssize_t got = ::read(file.fd(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // A failed read ends the file just as its real end does; only the kept error, the
                // first one, tells the two apart.
                if (got < 0 && !error)
                    error = error_from_errno(errno, {});
                buffer.clear();
                end_of_file = true;
                return false;
            }
            buffer.resize(static_cast<std::size_t>(got));
            return true;
        }
    }

    // fill() throws the old block away, so it may be called only when all of that block has been
    // read.
    bool has_more() { return next < buffer.size() || fill(); }
};

TextReader::TextReader(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() = default;

korvane::Result<TextReader> TextReader::open(std::string_view windows_path)
{
    auto file = open_existing_for_reading(windows_path);
    if (!file)
        return file.error();
    posix_fadvise(file->fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    auto state = std::make_unique<State>();
    state->file = std::move(file.value());
    if (fstat(state->file.fd(), &state->opened_status) != 0)
        return error_from_errno(errno, std::string(windows_path));
    return TextReader(std::move(state));
}

TextReader TextReader::from_bytes(std::string bytes)
{
    auto state = std::make_unique<State>();
    state->from_bytes = true;
    state->buffer = std::move(bytes);
    return TextReader(std::move(state));
}

std::optional<std::string> TextReader::read_line()
{
    std::string line;
    if (!read_line(line))
        return std::nullopt;
    return line;
}

// Adds pieces to `line` block by block until an ending turns up, so a line may be longer than the
// buffer. The ending itself is left out.
bool TextReader::read_line(std::string& line)
{
    line.clear();
    if (!m_state || !m_state->has_more())
        return false;
    auto& s = *m_state;
    while (true) {
        char const* data = s.buffer.data();
        std::size_t size = s.buffer.size();
        // The first CR or LF from `next` on: memchr for each beats a byte loop.
        std::size_t i = size;
        if (auto const* lf = static_cast<char const*>(std::memchr(data + s.next, '\n', size - s.next)))
            i = static_cast<std::size_t>(lf - data);
        // Searching only as far as the LF finds the nearer of the two: in "ab\rc\n" the LF is at 4
        // and the CR at 2, so the line ends at 2.
        if (auto const* cr = static_cast<char const*>(std::memchr(data + s.next, '\r', i - s.next)))
            i = static_cast<std::size_t>(cr - data);
        line.append(data + s.next, i - s.next);
        if (i < size) {
            // Taken before the fill() below, which overwrites the buffer that `data` points into.
            char ending = data[i];
            s.next = i + 1;
            if (ending == '\r') {
                if (s.next >= size)
                    s.fill();
                // After a refill `next` is 0 and this looks at the new block's first byte; at the
                // end of the file the test fails and the CR alone ends the line.
                if (s.next < s.buffer.size() && s.buffer[s.next] == '\n')
                    ++s.next;
            }
            break;
        }
        // Marks the block as used up, so that nothing is delivered twice when fill() returns
        // without touching the buffer.
        s.next = size;
        if (!s.fill())
            break; // a last line without an ending
    }
    ++s.lines_read;
    return true;
}

bool TextReader::at_end()
{
    return !m_state || !m_state->has_more();
}

std::size_t TextReader::line_number() const
{
    return m_state ? m_state->lines_read : 0;
}

std::uint64_t TextReader::position() const
{
    if (!m_state)
        return 0;
    auto& s = *m_state;
    std::uint64_t position = s.buffer_offset + s.next;
    // The same place asked for again keeps one slot.
    if (s.remembered_count > 0) {
        // With 1025 places handed out, the newest is in slot 1024 % 1024 = 0, where it replaced
        // the oldest.
        auto& newest = s.remembered[(s.remembered_count - 1) % kRememberedPositions];
        if (newest.position == position) {
            newest.line = s.lines_read;
            return position;
        }
    }
    s.remembered[s.remembered_count % kRememberedPositions] = { position, s.lines_read };
    ++s.remembered_count;
    return position;
}

korvane::Result<void> TextReader::seek(std::uint64_t position)
{
    if (!m_state)
        return make_error(kBadFileNameOrNumber, {});
    auto& s = *m_state;
    if (s.from_bytes) {
        s.next = static_cast<std::size_t>(std::min<std::uint64_t>(position, s.buffer.size()));
    } else {
        if (s.file.fd() < 0)
            return make_error(kBadFileNameOrNumber, {});
        // A place within the block, its end included, needs no new read: with buffer_offset 262144
        // and a full block, place 300000 gives next = 37856.
        if (position >= s.buffer_offset && position <= s.buffer_offset + s.buffer.size()) {
            s.next = static_cast<std::size_t>(position - s.buffer_offset);
        } else {
            if (lseek(s.file.fd(), static_cast<off_t>(position), SEEK_SET) < 0)
                return error_from_errno(errno, {});
            // An empty buffer makes the next read call fill(), which adds a size of 0 and so
            // begins exactly at `position`.
            s.buffer.clear();
            s.buffer_offset = position;
            s.next = 0;
        }
        // Lets a reader that had reached the end try again, and so see bytes appended since.
        s.end_of_file = false;
        // The buffer may have ended the file earlier; later bytes are read
        // from the position after the buffer.
        if (s.next >= s.buffer.size()
            && lseek(s.file.fd(), static_cast<off_t>(s.buffer_offset + s.buffer.size()), SEEK_SET) < 0)
            return error_from_errno(errno, {});
    }
    // The newest record of the place wins; a place no longer remembered
    // starts the count again, rather than keep the count of another place.
    s.lines_read = 0;
    // No line comes before offset 0, so it needs no record.
    if (position != 0) {
        std::size_t kept = std::min(s.remembered_count, kRememberedPositions);
        for (std::size_t back = 1; back <= kept; ++back) {
            auto const& place = s.remembered[(s.remembered_count - back) % kRememberedPositions];
            if (place.position == position) {
                s.lines_read = place.line;
                break;
            }
        }
    }
    return {};
}

bool TextReader::still_as_opened(std::string_view windows_path) const
{
    if (!m_state || m_state->file.fd() < 0)
        return false;
    auto const& then = m_state->opened_status;
    struct stat now { };
    // Asked of the open descriptor, this catches a file changed in place; the comparison by name
    // below catches another file put under that name.
    if (fstat(m_state->file.fd(), &now) != 0 || now.st_size != then.st_size || now.st_mtim.tv_sec != then.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != then.st_mtim.tv_nsec)
        return false;
    auto host = resolve(windows_path);
    struct stat named { };
    // lstat() does not follow a link, so a link put in the file's place shows its own inode and
    // does not match.
    if (!host || lstat(host->path.c_str(), &named) != 0)
        return false;
    return named.st_dev == then.st_dev && named.st_ino == then.st_ino;
}

std::optional<korvane::Error> TextReader::read_error() const
{
    return m_state ? m_state->error : std::nullopt;
}

void TextReader::close()
{
    if (m_state) {
        m_state->file.close();
        m_state->buffer.clear();
        m_state->next = 0;
        m_state->end_of_file = true;
        // Otherwise seek() on a closed reader over bytes would take the bytes branch and succeed.
        m_state->from_bytes = false;
    }
}

struct TextWriter::State {
    HostFile file;
    std::string path;
    std::string buffer;
    std::optional<korvane::Error> error;
    bool flushed_to_disk = true;

    void fail(int errno_value)
    {
        if (!error)
            error = error_from_errno(errno_value, path);
    }

    void flush()
    {
        // After a failure the gathered lines are dropped, so no later text lands behind a gap.
        if (error || buffer.empty()) {
            buffer.clear();
            return;
        }
        if (int result = write_all(file.fd(), buffer.data(), buffer.size()); result != 0)
            fail(result);
        buffer.clear();
    }
};

TextWriter::TextWriter(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}
TextWriter::TextWriter(TextWriter&&) noexcept = default;

// Closes the writer being replaced first: destroying its State does not flush, so its gathered
// lines would be lost. A failure of that close is not reported.
TextWriter& TextWriter::operator=(TextWriter&& other) noexcept
{
    if (this != &other) {
        (void)close();
        m_state = std::move(other.m_state);
    }
    return *this;
}

TextWriter::~TextWriter()
{
    (void)close();
}

korvane::Result<TextWriter> TextWriter::open(std::string_view windows_path, Mode mode)
{
    auto file = open_for_writing(windows_path, mode == Mode::Append ? WriteMode::Append : WriteMode::Create, 0600);
    if (!file)
        return file.error();
    auto state = std::make_unique<State>();
    state->file = std::move(file.value());
    state->path = std::string(windows_path);
    state->buffer.reserve(kFirstWriteBuffer);
    state->flushed_to_disk = mode != Mode::CreateWorkFile;
    return TextWriter(std::move(state));
}

korvane::Result<void> TextWriter::write_line(std::string_view line)
{
    if (!m_state || m_state->file.fd() < 0)
        return make_error(kBadFileNameOrNumber, m_state ? m_state->path : std::string());
    auto& s = *m_state;
    if (s.error)
        return *s.error;
    // The 2 is for CR LF. With 262000 bytes gathered, a line of 200 would make 262202, more than
    // 262144, so the buffer goes out first.
    if (s.buffer.size() + line.size() + 2 > kWriteBufferSize)
        s.flush();
    if (line.size() + 2 > kWriteBufferSize) {
        s.buffer.append(line).append("\r\n");
        s.flush();
    } else {
        s.buffer.append(line).append("\r\n");
    }
    if (s.error)
        return *s.error;
    return {};
}

// The order matters: gathered lines are written, then forced to the disk, then the descriptor is
// closed. It is closed after a failure too, and the error returned is the first one.
korvane::Result<void> TextWriter::close()
{
    if (!m_state || m_state->file.fd() < 0) {
        if (m_state && m_state->error)
            return *m_state->error;
        return {};
    }
    auto& s = *m_state;
    s.flush();
    // fsync() gives EINVAL or EROFS for a descriptor that cannot be synchronised, such as a pipe,
    // so these do not count as failures.
    if (!s.error && s.flushed_to_disk && fsync(s.file.fd()) != 0 && errno != EINVAL && errno != EROFS)
        s.fail(errno);
    if (int result = s.file.close(); result != 0)
        s.fail(result);
    if (s.error)
        return *s.error;
    return {};
}

bool TextWriter::is_open() const
{
    return m_state && m_state->file.fd() >= 0;
}

// Reads until read() gives 0 rather than relying on a size asked beforehand, so a file that grows
// meanwhile is followed to its end. A failure part way returns the error and none of the bytes.
korvane::Result<std::string> read_whole_file(std::string_view windows_path)
{
    auto file = open_existing_for_reading(windows_path);
    if (!file)
        return file.error();
    std::string bytes;
    char chunk[64 * 1024];
    while (true) {
        ssize_t got = ::read(file->fd(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return error_from_errno(errno, std::string(windows_path));
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace platform
