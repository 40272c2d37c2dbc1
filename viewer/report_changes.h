#pragma once
// The "Report Changes" flow of the main window: the date range choice, then
// the report of previous runs or the live report since the current start.
// Failures it does not handle itself are returned, for the error trap.

#include "base/result.h"

namespace viewer {

struct ViewerState;

[[nodiscard]] korvane::Result<void> report_changes(ViewerState&);

} // namespace viewer
