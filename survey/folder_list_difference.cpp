/*
 * Compares two folder lists index by index, in time linear in the shorter one.
 */
#include "survey/folder_list_difference.h"

#include "platform/text.h"

#include <algorithm>

namespace survey {

std::optional<std::size_t> first_folder_difference(
    FolderList const& old, FolderList const& current, std::function<bool()> const& go_on)
{
    std::size_t const common = std::min(old.size(), current.size());
    for (std::size_t x = 0; x < common; ++x) {
        if (go_on && !go_on())
            return std::nullopt;
        if (old[x] != current[x])
            return x;
    }
    // With 3 and 5 entries that agree so far, the result is 2.
    if (old.size() != current.size() && common > 0)
        return common - 1;
    return std::nullopt;
}

} // namespace survey
