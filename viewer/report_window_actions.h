#pragma once
// The actions the report window offers beside its lists: backup of new and
// changed files, printing the list on show, and opening a listed file. The
// report window's loop calls them; a failure they do not handle themselves is
// returned.

#include "base/result.h"
#include "platform/shell.h"
#include "viewer/reports/change_lists.h"

#include <string>

namespace viewer {

class ReportForm;
struct ViewerState;

// Per report window: whether the printer prompt was shown and its answer.
struct PrintPrompt {
    bool asked = false;
    bool cancelled = false;
};

// Runs the backup dialog and its passes for the new and changed files.
void run_backup(ViewerState&, ChangeLists const&, ReportForm&);

// Prints the heading label, an empty line and the list as shown.
[[nodiscard]] korvane::Result<void> print_shown_list(
    std::string& current_activity, ReportForm&, PrintPrompt&, bool live_report);

// A click in the list: enables View for a listed file that has a program.
void list_entry_clicked(ReportForm&);
// The View button: opens the selected file with its program.
void view_selected_file(ReportForm&);
// The message for a failed open: "Unable to view file." and the detail for the code.
std::string view_failure_message(platform::ShellCode);

} // namespace viewer
