#pragma once
// The list lines the report window shows for one configuration file: the
// stored block lines of a report of previous runs as they stand, or the
// ConfigDiff of the live report with its notices and headings.

#include "survey/config_compare.h"
#include "viewer/reports/change_lists.h"

#include <string>
#include <vector>

namespace viewer {

std::vector<std::string> config_diff_lines(survey::ConfigDiff const&);
std::vector<std::string> config_change_lines(ConfigChangeEntry const&);

} // namespace viewer
