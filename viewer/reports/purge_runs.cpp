/*
 * Finds run headers in the ReportFile and cuts the file down to begin at a chosen one. Both
 * searches step the reader entry by entry and pair a header with the position noted for it.
 * purge_report_file passes that position to survey::keep_report_from, which does the rewriting.
 */
#include "viewer/reports/purge_runs.h"

#include "platform/text.h"

namespace viewer {

std::vector<PurgeRun> list_purge_runs(survey::ReportFileReader& reader)
{
    std::vector<PurgeRun> runs;
    for (;;) {
        // Taken before next() moves the reader on: noted afterwards, it would lie past the header,
        // and a purge from there would lose that line.
        auto position = reader.position();
        auto entry = reader.next();
        if (!entry)
            break;
        if (entry->kind == survey::ReportEntryKind::RunHeader)
            runs.push_back(PurgeRun { entry->text(), position });
    }
    return runs;
}

std::optional<PurgeRun> find_purge_run(survey::ReportFileReader& reader, std::string_view chosen)
{
    for (;;) {
        auto position = reader.position();
        auto entry = reader.next();
        if (!entry)
            return std::nullopt;
        if (entry->kind == survey::ReportEntryKind::RunHeader && platform::equals_ignoring_case(entry->text(), chosen))
            return PurgeRun { entry->text(), position };
    }
}

korvane::Result<PurgeOutcome> purge_report_file(
    std::string_view report_path, std::string_view new_path, std::string_view chosen)
{
    auto reader = survey::ReportFileReader::open(report_path);
    if (!reader)
        return reader.error();
    auto run = find_purge_run(reader.value(), chosen);
    if (!run)
        return PurgeOutcome::NoMatch;

    if (auto kept = survey::keep_report_from(reader.value(), run->position, report_path, new_path); !kept)
        return kept.error();
    return PurgeOutcome::Purged;
}

} // namespace viewer
