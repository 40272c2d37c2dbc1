#pragma once
// The configuration pass: each start-up file against its stored copy at the
// end of the snapshot, every copy one unit, the changes written as one block
// per file. Without the configuration records the copies are only passed
// over.

#include "recorder/change_detection.h"

namespace recorder::detection {

PassEnd config_pass(ComparisonRun const& run);

} // namespace recorder::detection
