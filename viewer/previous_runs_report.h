#pragma once
// The report of previous computer runs: takes the span chosen in the date
// range window, waits while the recorder writes the ReportFile, reads the
// span into ChangeLists and runs the report window on it.

#include "base/result.h"
#include "viewer/reports/offered_runs.h"

#include <memory>
#include <string>

namespace viewer {

class DateRangeForm;
struct ViewerState;

// Unloads `date_range` once its choice is read; `offered` is what the window
// was loaded with. Returns when the report
// window has closed, or at once when the wait is cancelled; the main window
// is shown again either way, except on a failure, which is returned.
[[nodiscard]] korvane::Result<void> previous_runs_report(
    ViewerState&, std::unique_ptr<DateRangeForm> date_range, OfferedRuns offered);

// The wait while the ReportBusyMarker exists; false when the user cancelled.
bool wait_for_recorder(std::string const& marker_path);

} // namespace viewer
