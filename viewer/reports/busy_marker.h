#pragma once
// Whether a busy marker ("cr.txt", "cs.txt") says the recorder is writing:
// a marker dated today does, one from an earlier day is left over from a run
// that did not finish.

#include "base/result.h"
#include "platform/clock.h"

#include <string>

namespace viewer {

enum class MarkerState { Absent, LeftOver, Today };

// Today is the day `clock` gives. Fails when the marker exists but cannot be read, or is empty.
[[nodiscard]] korvane::Result<MarkerState> busy_marker_state(
    std::string const& marker_path, platform::Clock const& clock);

} // namespace viewer
