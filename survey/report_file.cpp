#include "survey/report_file.h"

#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"

namespace survey {

std::string record_line(RecordCode code, std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line += static_cast<char>(code);
    line += text;
    return line;
}

bool has_code(std::string_view line, RecordCode code)
{
    return !line.empty() && platform::fold_ascii(line[0]) == platform::fold_ascii(static_cast<char>(code));
}

std::optional<RecordCode> code_of(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    char const letter = platform::fold_ascii(line[0]);
    switch (letter) {
    case '*':
    case '~':
        return static_cast<RecordCode>(letter);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'g':
    case 'y':
    case 'z':
        return static_cast<RecordCode>(letter - 'a' + 'A');
    default:
        return std::nullopt;
    }
}

bool is_change_record(RecordCode code)
{
    switch (code) {
    case RecordCode::NewFolder:
    case RecordCode::RemovedFolder:
    case RecordCode::FileInNewFolder:
    case RecordCode::NewFile:
    case RecordCode::RemovedFile:
    case RecordCode::ChangedFile:
        return true;
    default:
        return false;
    }
}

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
    auto const code = code_of(entry.line);
    if (!code)
        return true; // an unknown line is a record of its own
    switch (*code) {
    case RecordCode::RunHeader:
        entry.kind = ReportEntryKind::RunHeader;
        break;
    case RecordCode::TurnOff:
        entry.kind = ReportEntryKind::TurnOff;
        break;
    case RecordCode::ChangedFile: {
        auto start = m_reader.position();
        if (!m_reader.read_line(entry.details))
            break; // the file ended: no details
        if (!has_code(entry.details, RecordCode::ChangeDetails)) {
            m_pending.emplace().swap(entry.details);
            m_pending_position = start;
        }
        break;
    }
    case RecordCode::ConfigFileBegins: {
        // The block ends only at "Z" followed by the same path: a configuration
        // line that merely begins with "Z" (or "*", or "~") belongs to the block.
        entry.kind = ReportEntryKind::ConfigBlock;
        std::string_view path = std::string_view(entry.line).substr(1);
        entry.complete = false;
        std::string inner;
        while (m_reader.read_line(inner)) {
            if (has_code(inner, RecordCode::ConfigFileEnds)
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

// The order of a purge (manual or automatic), with the machine's lock held:
// the kept lines go to `new_path` ("Report.new"), which is flushed to disk
// when closed; if the report is still the file that was read, as it was,
// `new_path` is renamed over it in one step and the folder flushed. A power
// cut before the rename leaves the old report whole and "Report.new" beside
// it, which the next start of the program removes; after it, the purged
// report is whole. The report is never missing and never half written.
korvane::Result<void> keep_report_from(
    ReportFileReader& reader, std::uint64_t position, std::string_view report_path, std::string_view new_path)
{
    auto copied = [&]() -> korvane::Result<void> {
        auto writer = platform::TextWriter::open(new_path, platform::TextWriter::Mode::Create);
        if (!writer)
            return writer.error();
        auto kept
            = keep_lines_from(reader, position, [&](std::string const& line) { return writer->write_line(line); });
        if (!kept)
            return kept;
        return writer->close();
    }();
    // Another writer may have added to the file since it was read (the lock
    // keeps the programs of the machine apart; this holds whatever did it):
    // the copy would lose that, so it is dropped and the file kept.
    if (copied && !reader.text().still_as_opened(report_path))
        copied = korvane::Error { platform::kFileAlreadyOpen, "The report changed while it was purged",
            std::string(report_path), "Korvane" };
    reader.text().close();
    if (copied)
        copied = platform::rename_file(new_path, report_path);
    if (!copied)
        (void)platform::delete_file(new_path);
    return copied;
}

} // namespace survey
