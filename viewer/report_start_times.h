#pragma once
// The window of computer start and stop times, and the main window's
// "Report Start Times" operation that fills and shows it.

#include "base/result.h"
#include "common/dialog_wait.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"

#include <string>
#include <vector>

namespace viewer {

struct ViewerState;

class StartDisplay final : public ui::Form {
public:
    StartDisplay();

    ui::ListBox& times() { return m_times; }

    // Waits for Print (true) or Close (false); after Print the operation
    // prints and waits again.
    [[nodiscard]] bool wait_for_print_request();

private:
    common::DialogWait m_dialog;
    ui::ListBox& m_times;
    ui::Button& m_print;
    ui::Button& m_close;
    bool m_print_requested = false;
};

// Runs under the main window's error trap: a missing or unreadable
// SnapshotFile, an unreadable ReportFile or a failed print is returned.
[[nodiscard]] korvane::Result<void> report_start_times(ViewerState const&);

// The printer prompt, then every entry as one line of one document.
[[nodiscard]] korvane::Result<void> print_start_times(std::vector<std::string> const& entries);

} // namespace viewer
