#pragma once
// One recorder run, from finding the folders to ending or staying resident.

#include "recorder/recorder_state.h"

namespace recorder {

// Finds the folders, loads the hidden DirectSearchForm with the shutdown
// guard, reads the settings, repairs and removes what an interrupted run
// left, records the changes, purges old runs, shows the debug timing, and
// then ends or, with RecordTurnOffTimes set, idles until a close request
// that the guard allows ends the program. Returns the exit status. `state`
// is new, made with the run's clock; the guard keeps using it while the
// program lives.
int run_recorder(RecorderState& state);

} // namespace recorder
