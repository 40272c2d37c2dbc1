/*
 * Builds the details line of a changed file and takes it apart again. The two readers search for
 * the same labels and arrows that change_details writes, so a change to the wording or blanks must
 * be made on both sides. Missing parts give 0 or empty text instead of an error.
 */
#include "survey/change_details.h"

#include <limits>

namespace survey {

namespace {

std::string signed_size(std::int64_t size)
{
    return size < 0 ? std::to_string(size) : " " + std::to_string(size);
}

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
    // Below this limit another digit cannot overflow: ten times the value plus 9 stays under the
    // maximum. Once the limit is reached, further digits are read but dropped.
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

std::string change_details(
    std::int64_t old_size, std::int64_t new_size, std::string_view old_date, std::string_view new_date)
{
    std::string details = "Size:" + signed_size(old_size) + " =>" + signed_size(new_size) + "      Date: ";
    details += old_date;
    details += " => ";
    details += new_date;
    return details;
}

DetailsSizes sizes_of_details(std::string_view details)
{
    DetailsSizes sizes;
    auto size_label = details.find("Size:");
    // Without the label the reading starts at the beginning of the text.
    auto old_start = size_label == std::string_view::npos ? 0 : size_label + 5;
    auto arrow = details.find(" =>", old_start);
    if (arrow == std::string_view::npos) {
        sizes.old_size = number_in(details.substr(old_start));
        return sizes;
    }
    // In "Size: 512 => 640      Date: " the old part starts at 5 and the arrow is at 9, giving "
    // 512". The new part runs from 12 to the label at 22, and number_in ignores its blanks.
    sizes.old_size = number_in(details.substr(old_start, arrow - old_start));
    auto new_start = arrow + 3;
    auto date_label = details.find("Date: ", new_start);
    sizes.new_size = number_in(details.substr(
        new_start, date_label == std::string_view::npos ? std::string_view::npos : date_label - new_start));
    return sizes;
}

DetailsDates dates_of_details(std::string_view details)
{
    DetailsDates dates;
    auto label = details.find("Date: ");
    if (label == std::string_view::npos)
        return dates;
    // The search for the arrow starts behind the label, so the arrow between the sizes is not
    // mistaken for the one between the dates.
    auto both = details.substr(label + 6);
    auto arrow = both.find(" => ");
    if (arrow == std::string_view::npos) {
        dates.old_date = both;
        return dates;
    }
    dates.old_date = both.substr(0, arrow);
    dates.new_date = both.substr(arrow + 4);
    return dates;
}

} // namespace survey
