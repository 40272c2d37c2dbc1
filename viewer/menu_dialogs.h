#pragma once
// The menu actions that change settings or records: each runs its dialog,
// saves what the user confirmed, and shows the main window again.

namespace viewer {

struct ViewerState;

void run_manual_purge(ViewerState&);       // Files > Purge Old Change Records
void run_auto_purge_setting(ViewerState&); // Options > Set AutoPurge
void run_report_items(ViewerState&);       // Options > Set Report Items

} // namespace viewer
