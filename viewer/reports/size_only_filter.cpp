#include "viewer/reports/size_only_filter.h"

#include <limits>

namespace viewer {

namespace {

// A number as the details line holds it: blanks are ignored, an optional sign,
// then digits up to the first other character; no digits read as 0.
std::int64_t number_in(std::string_view text)
{
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skip_blanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (;; ++i) {
        skip_blanks();
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            break;
        if (value < limit)
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

DetailsSizes sizes_of_details(std::string_view details)
{
    DetailsSizes sizes;
    auto size_label = details.find("Size:");
    auto old_start = size_label == std::string_view::npos ? 0 : size_label + 5;
    auto arrow = details.find(" =>", old_start);
    if (arrow == std::string_view::npos) {
        sizes.old_size = number_in(details.substr(old_start));
        return sizes;
    }
    sizes.old_size = number_in(details.substr(old_start, arrow - old_start));
    auto new_start = arrow + 3;
    auto date_label = details.find("Date: ", new_start);
    sizes.new_size = number_in(details.substr(new_start, date_label == std::string_view::npos ? std::string_view::npos
                                                                                                : date_label - new_start));
    return sizes;
}

bool size_only_filter(std::string_view details)
{
    auto sizes = sizes_of_details(details);
    return sizes.old_size != sizes.new_size;
}

} // namespace viewer
