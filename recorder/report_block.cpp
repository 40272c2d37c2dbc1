#include "recorder/report_block.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "recorder/error_log.h"
#include "survey/report_file.h"

namespace recorder::detection {

namespace {

// Where the report's last block begins when its run header is `header`.
korvane::Result<std::optional<std::uint64_t>> last_block_under(std::string const& report, std::string const& header)
{
    auto reader = survey::ReportFileReader::open(report);
    if (!reader)
        return reader.error();
    std::optional<std::uint64_t> found;
    survey::ReportEntry entry;
    while (true) {
        auto at = reader->position();
        if (!reader->next(entry))
            break;
        if (entry.kind == survey::ReportEntryKind::RunHeader)
            found = platform::equals_ignoring_case(entry.line, header) ? std::optional(at) : std::nullopt;
    }
    return found;
}

} // namespace

void ReportBlock::open(std::string const& header)
{
    auto report = m_state.path_of(common::kReportFileName);
    auto backup = m_state.path_of(common::kReportBackupName);
    if (common::file_exists(backup))
        log_if_failed(platform::delete_file(backup));
    m_had_report = common::file_exists(report);
    if (m_had_report) {
        auto copied = platform::copy_file(report, backup);
        if (!copied) {
            // Without a backup a failing write could not be undone: the
            // block is not begun (see close()).
            log(copied.error());
            m_failed = true;
            return;
        }
        if (!drop_block_of_same_run(report, header))
            return;
        auto size = platform::file_size(report);
        if (!size) {
            log(size.error());
            m_failed = true;
            return;
        }
        m_start = static_cast<std::uint64_t>(*size);
    } else {
        report = m_state.path_of(kFirstBlockWorkFile);
    }
    auto mode = m_had_report ? platform::TextWriter::Mode::Append : platform::TextWriter::Mode::Create;
    auto out = platform::TextWriter::open(report, mode);
    if (!out) {
        log(out.error());
        m_failed = true;
        return;
    }
    m_state.report_out = std::move(out.value());
}

// A block is written at most once for a previous snapshot. A run killed
// after its block and before its new snapshot left that block at the end
// of the report; this run compares with the same snapshot and would write
// the same header, so its block takes the old one's place instead of
// following it. The backup holds the old block until this one is whole.
bool ReportBlock::drop_block_of_same_run(std::string const& report, std::string const& header)
{
    auto same_run = last_block_under(report, header);
    korvane::Result<void> cut;
    if (!same_run)
        cut = same_run.error();
    else if (*same_run)
        cut = platform::truncate_file(report, static_cast<std::int64_t>(**same_run));
    if (!cut) {
        log(cut.error());
        m_failed = true;
    }
    return cut.ok();
}

void ReportBlock::write(std::string const& line)
{
    if (m_state.report_out)
        (void)m_state.report_out->write_line(line);
}

std::optional<std::uint64_t> ReportBlock::close()
{
    // A write that failed is logged once the report is put back: on a
    // full disk the room the half block took is then free for the entry.
    std::optional<korvane::Error> write_failure;
    if (m_state.report_out) {
        auto closed = m_state.report_out->close();
        m_state.report_out.reset();
        if (!closed) {
            write_failure = closed.error();
            m_failed = true;
        }
    }
    m_state.close_all_files();
    auto marker = m_state.path_of(common::kReportBusyMarker);
    auto backup = m_state.path_of(common::kReportBackupName);
    auto first_block = m_state.path_of(kFirstBlockWorkFile);
    if (!m_had_report && !m_failed) {
        auto placed = platform::rename_file(first_block, m_state.path_of(common::kReportFileName));
        if (!placed) {
            log(placed.error());
            m_failed = true;
        }
    }
    if (m_failed) {
        // The block could not be written whole: the report is put back as it
        // was before this run, and the previous snapshot is kept.
        auto report = m_state.path_of(common::kReportFileName);
        korvane::Result<void> restored;
        if (m_had_report)
            restored = common::file_exists(backup) ? platform::rename_file(backup, report) : korvane::Result<void>();
        else if (common::file_exists(first_block))
            restored = platform::delete_file(first_block);
        if (write_failure)
            log(*write_failure);
        if (!restored) {
            // The marker and the backup stay for the next start to put back.
            log(restored.error());
            return std::nullopt;
        }
        if (common::file_exists(marker))
            log_if_failed(platform::delete_file(marker));
        return std::nullopt;
    }
    if (common::file_exists(marker))
        log_if_failed(platform::delete_file(marker));
    if (common::file_exists(backup))
        log_if_failed(platform::delete_file(backup));
    return m_start;
}

void ReportBlock::log(korvane::Error const& error)
{
    append_error_log(m_state, error);
}

void ReportBlock::log_if_failed(korvane::Result<void> const& result)
{
    if (!result)
        log(result.error());
}

} // namespace recorder::detection
