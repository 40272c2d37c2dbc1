#include "tools/report/journal_lines.h"

#include "platform/machine.h"
#include "platform/text.h"
#include "platform/written_host_path.h"
#include "survey/journal_record.h"
#include "survey/report_file.h"
#include "tools/report/json_text.h"

#include <ostream>

namespace tools {

void write_entry_json(survey::JournalEntry const& entry, std::ostream& out)
{
    out << '{';
    bool first = true;
    for (auto const& field : entry) {
        out << (first ? "" : ",") << json_string(field.name) << ':' << json_string(field.value);
        first = false;
    }
    out << "}\n";
}

korvane::Result<bool> write_span_jsonl(ReportSources const& sources, SpanChoice const& choice, std::ostream& out)
{
    std::vector<std::string> notes; // the run notes are not written here: nothing to say of them
    auto span = choose_previous_runs(sources, choice, notes);
    if (!span)
        return span.error();
    auto reader = survey::ReportFileReader::open(span->report_path);
    if (!reader)
        return korvane::Error { 0, "read the report: " + reader.error().description, "", "korvane-report" };

    auto const& machine = platform::machine();
    survey::JournalSource source;
    source.machine = machine.name();
    source.host_path = [&machine](std::string_view path) { return platform::written_host_path(machine, path); };
    survey::RunCounts counts;
    bool in_span = false, stop_passed = false;
    survey::ReportEntry entry;
    // The span as the viewer reads it: from the first header equal to the
    // first run through the run opened by the next later header equal to the
    // last, or to the end.
    while (reader->next(entry)) {
        if (entry.kind == survey::ReportEntryKind::RunHeader) {
            auto header = entry.text();
            if (!in_span) {
                in_span = platform::equals_ignoring_case(header, span->from);
            } else {
                if (stop_passed || span->one_run)
                    break;
                stop_passed = platform::equals_ignoring_case(header, span->to);
            }
            source.run = std::move(header);
            continue;
        }
        if (in_span)
            survey::journal_entries_of(
                entry, source, counts, [&out](survey::JournalEntry&& record) { write_entry_json(record, out); });
    }
    out.flush();
    if (!in_span)
        return korvane::Error { 0, "find run \"" + span->from + "\" in the report", "", "korvane-report" };
    auto const& c = counts;
    return c.folders_added + c.folders_removed + c.files_added + c.files_removed + c.files_changed
        + c.config_files_changed + c.internet_files
        > 0;
}

} // namespace tools
