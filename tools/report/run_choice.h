#pragma once
// Which run entry a RUN argument names: "first" or "last", an entry as
// listed, or the beginning of exactly one entry (letter case ignored, as the
// viewer compares run entries). Equal entries are one entry: the viewer finds
// a run by its text, the first of them in the file.

#include "base/result.h"
#include "survey/run_notes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

[[nodiscard]] korvane::Result<std::string> choose_run(std::vector<std::string> const& runs, std::string_view asked);

// The same for a run named by its entry or by its note: "first" and "last"
// are the recorded runs; an entry or a note as listed, else the beginning of
// the entry or note of exactly one run. `current` (the run going on now, not
// recorded yet) may be named too.
[[nodiscard]] korvane::Result<std::string> choose_noted_run(std::vector<std::string> const& runs,
    std::optional<std::string> const& current, survey::RunNotes const& notes, std::string_view asked);

} // namespace tools
