#pragma once
// Sequential text files. Lines are written ending in CR LF; when reading, a
// line ends at CR LF, LF or a lone CR, and a last line without an ending is
// still a line. Bytes pass through unchanged.

#include "base/result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a buffer into lines by the reading rule above.
std::vector<std::string> split_lines(std::string_view bytes);

class TextReader {
public:
    [[nodiscard]] static korvane::Result<TextReader> open(std::string_view windows_path);
    // For readers that are given bytes rather than a file (tests, fuzzing).
    static TextReader from_bytes(std::string bytes);

    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;
    ~TextReader();

    // The next line, or nothing at the end of the file.
    std::optional<std::string> read_line();
    // The same into `line`, reusing its storage (a loop over a large file
    // then allocates nothing per line); false at the end, `line` emptied.
    bool read_line(std::string& line);
    bool at_end();
    // Lines read so far. After a seek: the lines before that place when it is
    // the start or one of the last 1,024 places handed out by position(); any
    // other place is not remembered, and the count starts again there.
    std::size_t line_number() const;
    // A place in the file to come back to (the line after the one just read).
    std::uint64_t position() const;
    [[nodiscard]] korvane::Result<void> seek(std::uint64_t position);
    // Whether `windows_path` is still the file this reader opened, with the
    // size and date it had then: false once it was replaced, appended to or
    // cut. A copy made from the reader replaces the file only while this holds.
    bool still_as_opened(std::string_view windows_path) const;
    // The read failure that ended the file early (57 for a device error), if any.
    std::optional<korvane::Error> read_error() const;
    void close();

private:
    struct State;
    explicit TextReader(std::unique_ptr<State>);
    std::unique_ptr<State> m_state;
};

class TextWriter {
public:
    // CreateWorkFile: as Create, for a private work file that its run deletes
    // again; it is not flushed to the disk when closed, as every other file is.
    enum class Mode { Create, Append, CreateWorkFile };
    // New files are readable and writable by their owner only.
    [[nodiscard]] static korvane::Result<TextWriter> open(std::string_view windows_path, Mode);

    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) noexcept;
    ~TextWriter(); // closes without reporting; call close() to learn of failures

    // Writes the line and CR LF. A failure (disk full: 61) is kept and returned
    // by every later call and by close().
    [[nodiscard]] korvane::Result<void> write_line(std::string_view line);
    // Flushes to disk (fsync) and closes.
    [[nodiscard]] korvane::Result<void> close();
    bool is_open() const;

private:
    struct State;
    explicit TextWriter(std::unique_ptr<State>);
    std::unique_ptr<State> m_state;
};

// Whole file as bytes (settings, markers, small files).
[[nodiscard]] korvane::Result<std::string> read_whole_file(std::string_view windows_path);

} // namespace platform
