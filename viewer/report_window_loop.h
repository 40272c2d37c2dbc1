#pragma once
// Runs the report window on one ChangeLists: fills the summary, shows the
// window and acts on its buttons until Exit.

#include "base/result.h"
#include "viewer/reports/change_lists.h"
#include "viewer/reports/report_categories.h"

#include <functional>
#include <string>

namespace viewer {

class ReportForm;
struct ViewerState;

// Returns when the user has pressed Exit: the main window is shown again and
// the report window unloaded. `after_show` runs once the window is shown,
// before the first wait. In a report of previous runs a failure ends the
// window and is returned; the live report shows its own error message and
// goes on.
[[nodiscard]] korvane::Result<void> report_window_loop(
    ViewerState&, ChangeLists const& lists, bool live_report, std::function<void()> const& after_show = {});

// The counts, the Yes/No labels, the Details buttons and Backup, before the first wait.
void fill_report_summary(ReportForm&, ChangeLists const&);
// The heading and the list lines of one category, then Print and Backup. In
// the live report `current_activity` says which list is on show.
void show_report_category(std::string& current_activity, ReportForm&, ChangeLists const&, ReportCategory);

} // namespace viewer
