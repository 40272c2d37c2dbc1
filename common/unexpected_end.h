#pragma once
// What a program notes when something it could not handle ends it: a line
// in "Error.log" of the install folder saying what, then the run stamp, as
// the recorder's entries read, so that no program ends without a trace.

#include "platform/clock.h"

#include <string>
#include <string_view>

namespace common {

void note_unexpected_end(
    std::string const& install_folder, platform::Clock const&, std::string_view program, std::string_view what);

} // namespace common
