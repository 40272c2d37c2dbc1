/*
 * Groups the lines of a report into entries, one for each call of next(). An "F" line takes a "G"
 * line that follows it, and a "Y" line takes everything up to its matching "Z". A line read too
 * far after an "F" waits in m_pending, which read_line() empties before it asks the reader again.
 */
#include "recorder/report_file.h"

#include "platform/text.h"

namespace recorder {

korvane::Result<ReportFileReader> ReportFileReader::open(std::string_view windows_path)
{
    auto reader = platform::TextReader::open(windows_path);
    if (!reader)
        return reader.error();
    return ReportFileReader(std::move(reader.value()));
}

ReportFileReader ReportFileReader::from_bytes(std::string bytes)
{
    return ReportFileReader(platform::TextReader::from_bytes(std::move(bytes)));
}

std::optional<std::string> ReportFileReader::read_line()
{
    if (m_pending) {
        auto line = std::move(m_pending);
        // A moved-from optional still counts as filled: without the reset the next call would
        // return a hollow line.
        m_pending.reset();
        return line;
    }
    return m_reader.read_line();
}

std::optional<ReportEntry> ReportFileReader::next()
{
    auto line = read_line();
    if (!line)
        return std::nullopt;
    ReportEntry entry;
    entry.line = std::move(*line);
    switch (platform::fold_ascii(entry.code())) {
    case '*':
        entry.kind = ReportEntryKind::RunHeader;
        break;
    case '~':
        entry.kind = ReportEntryKind::TurnOff;
        break;
    case 'f': {
        // Taken before the read, so that a line put back keeps the position where it begins.
        auto start = m_reader.position();
        auto details = m_reader.read_line();
        if (details && !details->empty() && platform::fold_ascii((*details)[0]) == 'g') {
            entry.details = std::move(*details);
        } else if (details) {
            m_pending = std::move(details);
            m_pending_position = start;
        }
        break;
    }
    case 'y': {
        // The block ends only at "Z" followed by the same path: a configuration
        // line that merely begins with "Z" (or "*", or "~") belongs to the block.
        entry.kind = ReportEntryKind::ConfigBlock;
        std::string_view path = std::string_view(entry.line).substr(1);
        entry.complete = false;
        // Reading past m_pending loses nothing, as read_line() above has just emptied it. If the
        // input ends before the matching "Z", the lines gathered stay in the entry and complete
        // stays false.
        while (auto inner = m_reader.read_line()) {
            if (!inner->empty() && platform::fold_ascii((*inner)[0]) == 'z'
                && platform::equals_ignoring_case(std::string_view(*inner).substr(1), path)) {
                entry.complete = true;
                break;
            }
            entry.block.push_back(std::move(*inner));
        }
        break;
    }
    default:
        break;
    }
    return entry;
}

} // namespace recorder
