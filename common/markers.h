#pragma once
// The busy markers "cr.txt" and "cs.txt": one line, the date they were written (mm-dd-yyyy).

#include "base/result.h"
#include "platform/clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Creates or overwrites the marker with today's date.
[[nodiscard]] korvane::Result<void> write_marker(std::string_view marker_path, platform::Clock const&);
// The marker's first line, or nothing when it does not exist or cannot be read.
std::optional<std::string> read_marker(std::string_view marker_path);
// Today's date in the marker form.
std::string todays_marker_date(platform::Clock const&);

} // namespace common
