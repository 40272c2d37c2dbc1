#include "survey/report_file.h"

#include "platform/file_operations.h"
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

bool ReportFileReader::read_line(std::string& line)
{
    if (m_pending) {
        line.swap(*m_pending);
        m_pending.reset();
        return true;
    }
    return m_reader.read_line(line);
}

std::optional<ReportEntry> ReportFileReader::next()
{
    ReportEntry entry;
    if (!next(entry))
        return std::nullopt;
    return entry;
}

bool ReportFileReader::next(ReportEntry& entry)
{
    entry.kind = ReportEntryKind::Record;
    entry.details.clear();
    entry.block.clear();
    entry.complete = true;
    if (!read_line(entry.line))
        return false;
    switch (platform::fold_ascii(entry.code())) {
    case '*':
        entry.kind = ReportEntryKind::RunHeader;
        break;
    case '~':
        entry.kind = ReportEntryKind::TurnOff;
        break;
    case 'f': {
        auto start = m_reader.position();
        if (!m_reader.read_line(entry.details))
            break; // the file ended: no details
        if (entry.details.empty() || platform::fold_ascii(entry.details[0]) != 'g') {
            m_pending.emplace().swap(entry.details);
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
        std::string inner;
        while (m_reader.read_line(inner)) {
            if (!inner.empty() && platform::fold_ascii(inner[0]) == 'z'
                && platform::equals_ignoring_case(std::string_view(inner).substr(1), path)) {
                entry.complete = true;
                break;
            }
            entry.block.push_back(std::move(inner));
        }
        break;
    }
    default:
        break;
    }
    return true;
}

korvane::Result<void> keep_lines_from(ReportFileReader& reader, std::uint64_t position, LineKeeper const& keep)
{
    auto& text = reader.text();
    if (auto sought = text.seek(position); !sought)
        return sought.error();
    while (auto line = text.read_line()) {
        if (auto kept = keep(*line); !kept)
            return kept;
    }
    return {};
}

korvane::Result<void> keep_report_from(ReportFileReader& reader, std::uint64_t position, std::string_view report_path,
                                       std::string_view new_path)
{
    auto copied = [&]() -> korvane::Result<void> {
        auto writer = platform::TextWriter::open(new_path, platform::TextWriter::Mode::Create);
        if (!writer)
            return writer.error();
        auto kept = keep_lines_from(reader, position, [&](std::string const& line) { return writer->write_line(line); });
        if (!kept)
            return kept;
        return writer->close();
    }();
    reader.text().close();
    if (copied)
        copied = platform::rename_file(new_path, report_path);
    if (!copied)
        (void)platform::delete_file(new_path);
    return copied;
}

} // namespace recorder
