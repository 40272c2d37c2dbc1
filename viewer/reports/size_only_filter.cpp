/*
 * Keeps a details line when its old and new sizes differ.
 */
#include "viewer/reports/size_only_filter.h"

namespace viewer {

bool size_only_filter(std::string_view details)
{
    auto sizes = sizes_of_details(details);
    return sizes.old_size != sizes.new_size;
}

} // namespace viewer
