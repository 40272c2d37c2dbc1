#pragma once
// The Size Only box of the report window: a changed file is listed only when
// its size changed, not when its date alone did.

#include <cstdint>
#include <string_view>

namespace viewer {

// The old and the new size of a details line ("Size: 512 => 640      Date: ...").
struct DetailsSizes {
    std::int64_t old_size = 0;
    std::int64_t new_size = 0;
};
DetailsSizes sizes_of_details(std::string_view details);

// True when the details line shows two different sizes (the entry is listed).
bool size_only_filter(std::string_view details);

} // namespace viewer
