#include "viewer/reports/start_time_list.h"

namespace viewer {

std::vector<std::string> start_time_entries(recorder::ReportFileReader& report)
{
    std::vector<std::string> entries;
    while (auto entry = report.next()) {
        switch (entry->kind) {
        case recorder::ReportEntryKind::RunHeader:
            entries.push_back("Started: " + entry->text());
            break;
        case recorder::ReportEntryKind::TurnOff:
            entries.push_back("Ended: " + entry->text());
            entries.emplace_back();
            break;
        case recorder::ReportEntryKind::Record:
        case recorder::ReportEntryKind::ConfigBlock:
            break;
        }
    }
    return entries;
}

void add_current_run(std::vector<std::string>& entries, std::string_view snapshot_first_line)
{
    entries.push_back("Started: " + std::string(snapshot_first_line));
    entries.emplace_back("Ended: Still running");
}

} // namespace viewer
