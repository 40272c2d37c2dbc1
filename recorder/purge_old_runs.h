#pragma once
// The automatic purge: drops whole runs from the start of the ReportFile
// while their headers are older than AutoPurgeDays. A run exactly that old
// stays. From noon on, today counts as tomorrow (the day number of now is
// rounded to the nearest whole day, halves to even).

#include "recorder/recorder_state.h"

namespace recorder {

// Rewrites the ReportFile from the first header young enough to keep, through
// "Report.new", which then replaces "Report.dat" in one step: the ReportFile
// is never missing. When no header is kept, or anything fails, the ReportFile
// stays exactly as it was. Today is the run's clock's.
void purge_old_runs(RecorderState&);

} // namespace recorder
