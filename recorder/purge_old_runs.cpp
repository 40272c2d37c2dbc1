#include "recorder/purge_old_runs.h"

#include "common/program_files.h"
#include "platform/file_operations.h"
#include "platform/text_file.h"
#include "recorder/report_file.h"

#include <cmath>
#include <optional>

namespace recorder {

namespace {

// The header's date: the text from its second character up to the first "@".
std::optional<std::int32_t> header_day(std::string const& line)
{
    auto text = std::string_view(line).substr(1);
    text = text.substr(0, text.find('@'));
    auto date = platform::parse_month_day_year(text);
    if (!date)
        return std::nullopt;
    return platform::day_number(date->year, date->month, date->day);
}

// Copies the ReportFile from `position` on into "Report.new" and puts it in
// place of "Report.dat".
void rewrite_from(RecorderState const& state, std::uint64_t position)
{
    auto report_path = state.path_of(common::kReportFileName);
    auto new_path = state.path_of(common::kReportPurgeName);
    auto in = platform::TextReader::open(report_path);
    if (!in || !in->seek(position).ok())
        return;
    auto out = platform::TextWriter::open(new_path, platform::TextWriter::Mode::Create);
    if (!out)
        return;
    bool written = true;
    while (auto line = in->read_line()) {
        if (!out->write_line(*line).ok()) {
            written = false;
            break;
        }
    }
    in->close();
    written = out->close().ok() && written;
    if (!written || !platform::rename_file(new_path, report_path).ok())
        (void)platform::delete_file(new_path);
}

// Where the first run header young enough to keep begins, if there is one.
// Configuration blocks come as one entry each, so a configuration line that
// begins with "*" is never taken for a header; a "*" line that does not read
// as a dated header is passed over.
std::optional<std::uint64_t> first_kept_header(std::string const& report_path, double today, int purge_days)
{
    auto reader = ReportFileReader::open(report_path);
    if (!reader)
        return std::nullopt;
    while (true) {
        auto start = reader->position();
        auto entry = reader->next();
        if (!entry)
            return std::nullopt;
        if (entry->kind != ReportEntryKind::RunHeader)
            continue;
        auto day = header_day(entry->line);
        if (day && today - *day <= purge_days)
            return start;
    }
}

} // namespace

void purge_old_runs(RecorderState& state, platform::Clock const& clock)
{
    // Rounded as the platform rounds by default: to the nearest, halves to even.
    double const today = std::nearbyint(platform::day_number_with_time(clock.now()));
    auto start = first_kept_header(state.path_of(common::kReportFileName), today, state.settings.auto_purge_days);
    // A kept header on the first line drops nothing.
    if (start && *start != 0)
        rewrite_from(state, *start);
}

} // namespace recorder
