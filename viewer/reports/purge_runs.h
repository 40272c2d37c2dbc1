#pragma once
// The manual purge of the ReportFile: the runs it holds, and the rewrite that
// keeps a chosen run and every later one. Runs are read with the one reader of
// the ReportFile, so a line inside a configuration-file block is never taken
// for a run.

#include "base/result.h"
#include "survey/report_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

struct PurgeRun {
    std::string entry;      // the header's text after "*"
    std::uint64_t position; // where its header line begins
};

// Every run header of the file, in file order (equal entries all kept).
std::vector<PurgeRun> list_purge_runs(survey::ReportFileReader&);

// The first run whose entry equals `chosen` ignoring case, or nothing.
std::optional<PurgeRun> find_purge_run(survey::ReportFileReader&, std::string_view chosen);

enum class PurgeOutcome { Purged, NoMatch };

// Rewrites the ReportFile from the first header matching `chosen` into
// `new_path`, then puts it in place of the ReportFile in one step. With no
// match nothing is written. On a failure the ReportFile stays as it was and
// `new_path` is removed.
[[nodiscard]] korvane::Result<PurgeOutcome> purge_report_file(
    std::string_view report_path, std::string_view new_path, std::string_view chosen);

} // namespace viewer
