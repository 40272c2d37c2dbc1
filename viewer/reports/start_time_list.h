#pragma once
// The list of computer start and stop times, built from the ReportFile and
// the first line of the SnapshotFile.

#include "survey/report_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// One run of the ReportFile with the turn-off times noted for it, in file
// order. Turn-off lines before the first run header belong to no run: they
// come first, without a start.
struct RunTimes {
    std::optional<std::string> start;   // the header text without the "*"
    std::vector<std::string> turn_offs; // each turn-off line without the "~"
};
std::vector<RunTimes> read_run_times(survey::ReportFileReader& report);

// "Started: " for each run header, "Ended: " and an empty entry for each
// turn-off line; everything else (records, configuration blocks whole) is
// passed over. An "Ended" entry belongs to the "Started" entry above it.
std::vector<std::string> start_time_entries(std::vector<RunTimes> const& runs);
std::vector<std::string> start_time_entries(survey::ReportFileReader& report);

// The current run, which has no block in the ReportFile yet.
void add_current_run(std::vector<std::string>& entries, std::string_view snapshot_first_line);

} // namespace viewer
