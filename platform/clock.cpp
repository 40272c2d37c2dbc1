/*
 * Supplies the host's local time and turns dates into the texts and day numbers the programs use.
 * The calendar arithmetic rests on a pair of inverse functions that count days from 1970 in
 * 400-year eras, with years that begin in March. File times go through one of them to become UTC
 * text, and day numbers come from the other, shifted to start at 30 December 1899. Parsing goes
 * the opposite way, from text to a date, and refuses days the calendar doesn't have.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace platform {

namespace {

class HostClock final : public Clock {
public:
    DateTime now() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local {};
        localtime_r(&ts.tv_sec, &local);
        DateTime out;
        // The C library counts years from 1900 and months from 0, while DateTime holds the
        // calendar year and months 1 to 12.
        out.year = local.tm_year + 1900;
        out.month = local.tm_mon + 1;
        out.day = local.tm_mday;
        out.hour = local.tm_hour;
        out.minute = local.tm_min;
        out.second = local.tm_sec;
        out.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
        return out;
    }
};

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the year before, which puts the leap day last and
    // keeps it from shifting the other months.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down first to round to the era
    // below: -1 falls in era -1 as year 399.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before a month: 31 for
    // April, 306 for January.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days. For 1970-01-01 the era is 4 and the day in it 135080, together
    // 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, through the same March-based year. Day 0 becomes era 4, day
// 135080, year 369 of the era and day 306 of that year, which is 1 January 1970 once the last line
// has moved the year on.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month indexes the table, so callers must have checked that it is 1 to 12.
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days between 1899-12-30 and 1970-01-01.
constexpr std::int64_t kDaysBefore1970 = 25569;

} // namespace

Clock const& system_clock()
{
    static HostClock host;
    return host;
}

std::string run_stamp(DateTime const& t)
{
    char text[64];
    std::snprintf(
        text, sizeof text, "%02d-%02d-%04d @ %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, t.second);
    return text;
}

std::string marker_date(DateTime const& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
    return text;
}

std::string file_date_text(std::int64_t unix_seconds)
{
    std::int64_t days = unix_seconds / 86400;
    std::int64_t rest = unix_seconds % 86400;
    // Times before 1970 leave a negative remainder, and borrowing a day makes it a time of day: -1
    // becomes day -1 and second 86399, shown as 12/31/1969 23:59:59 UTC.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    // Written digit by digit: the recorder makes one for every file of every
    // folder, and a formatted print costs several times as much.
    if (year < 0 || year > 9999) {
        char text[64];
        std::snprintf(text, sizeof text, "%02u/%02u/%04lld %02d:%02d:%02d UTC", month, day,
            static_cast<long long>(year), static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60));
        return text;
    }
    // The separators are already in place and just the digit pairs are overwritten. The helper
    // writes two digits, so its values must stay below 100, which is why the year goes in as two
    // halves.
    std::string text = "mm/dd/yyyy hh:mm:ss UTC";
    auto two = [&](std::size_t at, unsigned value) {
        text[at] = static_cast<char>('0' + value / 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    auto y = static_cast<unsigned>(year);
    two(0, month);
    two(3, day);
    two(6, y / 100);
    two(8, y % 100);
    two(11, static_cast<unsigned>(rest / 3600));
    two(14, static_cast<unsigned>(rest / 60 % 60));
    two(17, static_cast<unsigned>(rest % 60));
    return text;
}

// 27 March 2001 gives 36977. The date is not checked here.
std::int32_t day_number(int year, int month, int day)
{
    return static_cast<std::int32_t>(
        days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysBefore1970);
}

double seconds_since_midnight(DateTime const& t)
{
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

double day_number_with_time(DateTime const& t)
{
    return day_number(t.year, t.month, t.day) + seconds_since_midnight(t) / 86400.0;
}

std::optional<DateTime> parse_month_day_year(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Takes digits from the front of the text up to the maximum. A further digit stays behind and
    // makes the following dash or the final empty test fail, so "003-27-2001" is refused.
    auto number = [&](std::size_t min_digits, std::size_t max_digits, int& out) {
        std::size_t digits = 0;
        out = 0;
        while (digits < text.size() && digits < max_digits && text[digits] >= '0' && text[digits] <= '9') {
            out = out * 10 + (text[digits] - '0');
            ++digits;
        }
        if (digits < min_digits)
            return false;
        text.remove_prefix(digits);
        return true;
    };
    auto dash = [&] {
        if (text.empty() || text.front() != '-')
            return false;
        text.remove_prefix(1);
        return true;
    };
    DateTime out;
    if (!number(1, 2, out.month) || !dash() || !number(1, 2, out.day) || !dash() || !number(4, 4, out.year)
        || !text.empty())
        return std::nullopt;
    // The month is tested first because days_in_month uses it as an index. 02-29-2000 passes and
    // 02-29-2001 does not.
    if (out.month < 1 || out.month > 12 || out.day < 1 || out.day > days_in_month(out.year, out.month))
        return std::nullopt;
    return out;
}

} // namespace platform
