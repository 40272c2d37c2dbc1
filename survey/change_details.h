#pragma once
// The details line of a changed file, as the ReportFile holds it behind its
// "G" and the report window lists it under the file:
// "Size: 512 => 640      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 09:00:00 UTC".
// A size is written with its sign position: a blank before a number that is
// zero or positive.

#include <cstdint>
#include <string>
#include <string_view>

namespace survey {

std::string change_details(
    std::int64_t old_size, std::int64_t new_size, std::string_view old_date, std::string_view new_date);

// The old and the new size a details line shows. Any text is read: blanks
// inside a number are ignored, a missing number reads as 0.
struct DetailsSizes {
    std::int64_t old_size = 0;
    std::int64_t new_size = 0;
};
DetailsSizes sizes_of_details(std::string_view details);

// The old and the new date a details line shows, as written; "" where the
// line does not hold one.
struct DetailsDates {
    std::string old_date;
    std::string new_date;
};
DetailsDates dates_of_details(std::string_view details);

} // namespace survey
