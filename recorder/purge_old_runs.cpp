#include "recorder/purge_old_runs.h"

#include "common/program_files.h"
#include "survey/report_file.h"
#include "survey/run_notes.h"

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

// Where the first run header young enough to keep begins, if there is one.
// Configuration blocks come as one entry each, so a configuration line that
// begins with "*" is never taken for a header; a "*" line that does not read
// as a dated header is passed over.
std::optional<std::uint64_t> first_kept_header(survey::ReportFileReader& reader, double today, int purge_days)
{
    while (true) {
        auto start = reader.position();
        auto entry = reader.next();
        if (!entry)
            return std::nullopt;
        if (entry->kind != survey::ReportEntryKind::RunHeader)
            continue;
        auto day = header_day(entry->line);
        if (day && today - *day <= purge_days)
            return start;
    }
}

} // namespace

void purge_old_runs(RecorderState& state)
{
    // Rounded as the platform rounds by default: to the nearest, halves to even.
    double const today = std::nearbyint(platform::day_number_with_time(state.clock().now()));
    auto report_path = state.path_of(common::kReportFileName);
    auto reader = survey::ReportFileReader::open(report_path);
    if (!reader)
        return;
    auto start = first_kept_header(reader.value(), today, state.settings.auto_purge_days);
    // A kept header on the first line drops nothing. The run has no error
    // handling here: a failed rewrite leaves the ReportFile as it was. The
    // notes of the dropped runs go with them.
    if (!start || *start == 0)
        return;
    if (survey::keep_report_from(reader.value(), *start, report_path, state.path_of(common::kReportPurgeName)))
        (void)survey::drop_notes_of_purged_runs(state.install_folder);
}

} // namespace recorder
