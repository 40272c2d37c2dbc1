#pragma once
// The Size Only box of the report window: a changed file is listed only when
// its size changed, not when its date alone did.

#include "survey/change_details.h"

#include <string_view>

namespace viewer {

using survey::DetailsSizes;
using survey::sizes_of_details;

// True when the details line shows two different sizes (the entry is listed).
bool size_only_filter(std::string_view details);

} // namespace viewer
