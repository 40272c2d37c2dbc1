/*
 * Strips leading stars and blanks: "* C:\A.TXT" gives "C:\A.TXT", and an entry of nothing else
 * gives an empty path.
 */
#include "viewer/reports/listed_file.h"

namespace viewer {

std::string listed_file_path(std::string_view entry)
{
    std::size_t start = 0;
    while (start < entry.size() && (entry[start] == '*' || entry[start] == ' '))
        ++start;
    return std::string(entry.substr(start));
}

} // namespace viewer
