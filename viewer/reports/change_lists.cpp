/*
 * Decides whether a configuration entry changed; a diff with a status other than Compared counts
 * even when its lists are empty.
 */
#include "viewer/reports/change_lists.h"

namespace viewer {

bool ConfigChangeEntry::changed() const
{
    if (diff)
        return diff->status != survey::ConfigDiffStatus::Compared || !diff->changed_old.empty()
            || !diff->removed.empty() || !diff->added.empty();
    return !stored_lines.empty();
}

} // namespace viewer
