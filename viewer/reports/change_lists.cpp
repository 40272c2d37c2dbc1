#include "viewer/reports/change_lists.h"

namespace viewer {

bool ConfigChangeEntry::changed() const
{
    if (diff)
        return diff->status != 0 || !diff->changed_old.empty() || !diff->removed.empty() || !diff->added.empty();
    return !stored_lines.empty();
}

} // namespace viewer
