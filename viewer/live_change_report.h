#pragma once
// The report of the changes since the current start-up: the snapshot taken at
// this start compared with the disks as they are now, shown in the report
// window. Its failures are handled here, in its own messages.

#include "base/result.h"

namespace viewer {

struct ViewerState;

// Called with the main window hidden; the main window is shown again when it
// ends, directly or by the report window when that closes.
// Fails only as the report window does, which shows the live report's own
// failures itself.
[[nodiscard]] korvane::Result<void> live_change_report(ViewerState&);

// The live report's message for a failure it goes on after.
void show_live_report_error(korvane::Error const&);

} // namespace viewer
