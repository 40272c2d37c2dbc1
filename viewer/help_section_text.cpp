/*
 * Cuts the section in two steps on a view of the text and copies it once, at the end.
 */
#include "viewer/help_section_text.h"

#include "platform/text.h"

namespace viewer {

std::string help_section_text(std::string_view file_text, std::string_view start_text, std::string_view end_text)
{
    std::string_view section = file_text;
    if (!start_text.empty()) {
        auto start = platform::find_ignoring_case(section, start_text);
        if (start != std::string_view::npos)
            section.remove_prefix(start);
    }
    // The search covers what the first cut left: "one TWO three" with "two" and "THREE" gives "TWO
    // ".
    if (!end_text.empty()) {
        auto end = platform::find_ignoring_case(section, end_text);
        if (end != std::string_view::npos)
            section = section.substr(0, end);
    }
    return std::string(section);
}

} // namespace viewer
