#pragma once
// The one reader of the ReportFile. A configuration-file block (from "Y" path
// to "Z" with the same path, ignoring case) is one unit: nothing inside it is
// ever taken for a run header, a turn-off line or a record.

#include "base/result.h"
#include "platform/text_file.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace survey {

// The code that opens every line of the ReportFile. The recorder writes the
// letters in capitals; a reader takes them in either case.
enum class RecordCode : char {
    RunHeader = '*',        // + RunStamp: a recorder run begins
    TurnOff = '~',          // + RunStamp [+ " - Closed illegally."]
    NewFolder = 'A',        // + folder path
    RemovedFolder = 'B',    // + folder path
    FileInNewFolder = 'C',  // + file path: a file of a folder that is new
    NewFile = 'D',          // + file path: a new file in an old folder
    RemovedFile = 'E',      // + file path
    ChangedFile = 'F',      // + file path, followed by its ChangeDetails line
    ChangeDetails = 'G',    // + "Size:" old " =>" new "      Date: " old " => " new
    ConfigFileBegins = 'Y', // + path of a configuration file whose lines changed
    ConfigFileEnds = 'Z',   // + the same path
};

// The line `code` + `text`, as the recorder writes it.
std::string record_line(RecordCode, std::string_view text);
// Whether `line` begins with `code`, in either case.
bool has_code(std::string_view line, RecordCode);
// The code `line` begins with, or nothing for an empty line or any other character.
std::optional<RecordCode> code_of(std::string_view line);
// Whether `code` records one change to a folder or a file (A to F).
bool is_change_record(RecordCode code);

enum class ReportEntryKind {
    RunHeader,   // "*" + RunStamp
    TurnOff,     // "~" + RunStamp [+ " - Closed illegally."]
    Record,      // A B C D E F (F carries its G line in `details`), or any other code
    ConfigBlock, // "Y" path ... "Z" path
};

struct ReportEntry {
    ReportEntryKind kind = ReportEntryKind::Record;
    std::string line;               // the whole line ("*03-27-2001 @ 08:15:42", "Fc:\x.txt", "Yc:\config.sys")
    std::string details;            // F: the G line that follows it ("" when the file ended)
    std::vector<std::string> block; // ConfigBlock: the lines between "Y" and "Z"
    bool complete = true;           // ConfigBlock: false when the file ended before its "Z"

    std::optional<RecordCode> code() const { return code_of(line); }
    std::string text() const { return line.empty() ? std::string() : line.substr(1); }
};

class ReportFileReader {
public:
    [[nodiscard]] static korvane::Result<ReportFileReader> open(std::string_view windows_path);
    static ReportFileReader from_bytes(std::string bytes);

    // The next entry, or nothing at the end. An "F" takes the next line as its
    // details only when that line is a "G" line; any other line (a damaged
    // block) is left for the entry after it.
    std::optional<ReportEntry> next();
    // The same into `entry`, reusing its storage, so a pass over a large file
    // allocates nothing for the entries it only looks at; false at the end.
    bool next(ReportEntry& entry);
    // Where the entry that next() returns next begins (for a rewrite from a header on).
    std::uint64_t position() const { return m_pending ? m_pending_position : m_reader.position(); }
    // The underlying lines; reading them directly skips any line read ahead.
    platform::TextReader& text()
    {
        m_pending.reset();
        return m_reader;
    }

private:
    explicit ReportFileReader(platform::TextReader reader)
        : m_reader(std::move(reader))
    {
    }
    bool read_line(std::string& line);
    platform::TextReader m_reader;
    std::optional<std::string> m_pending; // a line read ahead, not yet returned
    std::uint64_t m_pending_position = 0; // where that line begins
};

// Hands every line from `position` to the end, in order, to `keep`; stops at
// the first failure `keep` returns.
using LineKeeper = std::function<korvane::Result<void>(std::string const&)>;
[[nodiscard]] korvane::Result<void> keep_lines_from(ReportFileReader&, std::uint64_t position, LineKeeper const& keep);

// Drops the runs before `position` (where a kept run header begins): the lines
// from there on are copied into `new_path`, which then replaces `report_path`
// in one step, so no reader finds the ReportFile missing or half written. The
// reader is closed. On a failure the ReportFile stays as it was and `new_path`
// is removed.
[[nodiscard]] korvane::Result<void> keep_report_from(
    ReportFileReader&, std::uint64_t position, std::string_view report_path, std::string_view new_path);

} // namespace survey
