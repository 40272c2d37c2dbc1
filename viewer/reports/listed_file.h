#pragma once
// The file a list entry of the report names.

#include <string>
#include <string_view>

namespace viewer {

// The entry without its leading "*" marks and blanks (a file in a new folder,
// a changed file offered for backup, the live report's "* " mark).
std::string listed_file_path(std::string_view entry);

} // namespace viewer
