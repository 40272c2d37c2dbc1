#pragma once
// Which run entry a RUN argument names: "first" or "last", an entry as
// listed, or the beginning of exactly one entry (letter case ignored, as the
// viewer compares run entries). Equal entries are one entry: the viewer finds
// a run by its text, the first of them in the file.

#include "base/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace tools {

[[nodiscard]] korvane::Result<std::string> choose_run(std::vector<std::string> const& runs, std::string_view asked);

} // namespace tools
