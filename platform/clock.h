#pragma once
// The clock: the current local date and time, and the texts and numbers the
// programs make of dates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0; // local time
};

// The host's clock. A program takes it at its entry and passes it down; a
// test passes its own.
Clock const& system_clock();

// "03-27-2001 @ 08:15:42"
std::string run_stamp(DateTime const&);
// "03-27-2001"
std::string marker_date(DateTime const&);
// A file's modification time as shown and compared: "03/27/2001 08:15:42 UTC".
std::string file_date_text(std::int64_t unix_seconds);
// Days since 30 December 1899.
std::int32_t day_number(int year, int month, int day);
// Day number with the time of day as its fraction.
double day_number_with_time(DateTime const&);
double seconds_since_midnight(DateTime const&);
// Reads "mm-dd-yyyy" (blanks around it allowed; one- or two-digit month and day).
std::optional<DateTime> parse_month_day_year(std::string_view text);

} // namespace platform
