#pragma once
// The "Report Changes" flow of the main window: the date range choice, then
// the report of previous runs or the live report since the current start.
// Failures it does not handle itself are thrown as OperationFailure.

namespace viewer {

void report_changes();

} // namespace viewer
