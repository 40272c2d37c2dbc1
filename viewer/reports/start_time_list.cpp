/*
 * Builds the list of start and stop times in two steps. read_run_times groups turn-off lines under
 * the run header before them, then start_time_entries flattens the groups into display lines.
 * add_current_run appends to that result, so it is called last.
 */
#include "viewer/reports/start_time_list.h"

namespace viewer {

std::vector<RunTimes> read_run_times(survey::ReportFileReader& report)
{
    std::vector<RunTimes> runs;
    while (auto entry = report.next()) {
        switch (entry->kind) {
        case survey::ReportEntryKind::RunHeader:
            runs.push_back({ entry->text(), {} });
            break;
        case survey::ReportEntryKind::TurnOff:
            // Makes a run without a start, so that back() has an element to add to.
            if (runs.empty())
                runs.emplace_back();
            runs.back().turn_offs.push_back(entry->text());
            break;
        case survey::ReportEntryKind::Record:
        case survey::ReportEntryKind::ConfigBlock:
            break;
        }
    }
    return runs;
}

std::vector<std::string> start_time_entries(std::vector<RunTimes> const& runs)
{
    std::vector<std::string> entries;
    for (auto const& run : runs) {
        if (run.start)
            entries.push_back("Started: " + *run.start);
        for (auto const& turn_off : run.turn_offs) {
            // A run with one turn-off gives "Started", "Ended" and an empty entry; a run with none
            // gives "Started" alone, with no gap after it.
            entries.push_back("Ended: " + turn_off);
            entries.emplace_back();
        }
    }
    return entries;
}

std::vector<std::string> start_time_entries(survey::ReportFileReader& report)
{
    return start_time_entries(read_run_times(report));
}

void add_current_run(std::vector<std::string>& entries, std::string_view snapshot_first_line)
{
    entries.push_back("Started: " + std::string(snapshot_first_line));
    entries.emplace_back("Ended: Still running");
}

} // namespace viewer
