/*
 * Pins date texts, day numbers and date parsing to fixed values, then reads the host clock once.
 * Only that last check depends on the current time, so it sets just a lower bound on the year.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, Texts)
{
    platform::DateTime t { 2001, 3, 27, 8, 15, 42, 500 };
    EXPECT_EQ(platform::run_stamp(t), "03-27-2001 @ 08:15:42");
    EXPECT_EQ(platform::marker_date(t), "03-27-2001");
    // 985680942 is 11408 days of 86400 seconds plus 29742 seconds, which is 08:15:42.
    EXPECT_EQ(platform::file_date_text(985680942), "03/27/2001 08:15:42 UTC");
    EXPECT_EQ(platform::file_date_text(0), "01/01/1970 00:00:00 UTC");
    // One second before the epoch belongs to the day before, so the split into days must round
    // down, not toward zero.
    EXPECT_EQ(platform::file_date_text(-1), "12/31/1969 23:59:59 UTC");
    EXPECT_EQ(platform::file_date_text(951782400), "02/29/2000 00:00:00 UTC");
}

TEST(Clock, DayNumbers)
{
    struct Case {
        int year, month, day;
        std::int32_t number;
    };
    // Day 0 is 1899-12-30. March 1, 1900 gives 2 + 31 + 28 = 61, since 1900 has no leap day.
    for (auto [year, month, day, number] :
        { Case { 1899, 12, 30, 0 }, Case { 1899, 12, 31, 1 }, Case { 1900, 1, 1, 2 }, Case { 1900, 3, 1, 61 },
            Case { 1970, 1, 1, 25569 }, Case { 2000, 2, 29, 36585 }, Case { 2001, 3, 27, 36977 } }) {
        SCOPED_TRACE(number);
        EXPECT_EQ(platform::day_number(year, month, day), number);
    }
    platform::DateTime noon { 2001, 3, 27, 12, 0, 0, 0 };
    EXPECT_DOUBLE_EQ(platform::day_number_with_time(noon), 36977.5);
    // 3600 + 120 + 3 seconds, with the 250 milliseconds as the fraction.
    EXPECT_DOUBLE_EQ(platform::seconds_since_midnight({ 2001, 3, 27, 1, 2, 3, 250 }), 3723.25);
}

TEST(Clock, ParsesMonthDayYear)
{
    struct Case {
        std::string_view text;
        bool ok;
        int year = 0, month = 0, day = 0;
    };
    // Outer spaces and one-digit months or days are accepted; a two-digit year, slashes or
    // trailing text are not.
    for (auto const& c : { Case { "03-27-2001", true, 2001, 3, 27 }, Case { " 3-7-2001 ", true, 2001, 3, 7 },
             Case { "02-29-2000", true, 2000, 2, 29 }, Case { "02-29-2001", false }, Case { "13-01-2001", false },
             Case { "00-10-2001", false }, Case { "03-27-01", false }, Case { "03/27/2001", false },
             Case { "03-27-2001x", false }, Case { "", false }, Case { "123-1-2001", false } }) {
        SCOPED_TRACE(c.text);
        auto parsed = platform::parse_month_day_year(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(parsed->year, c.year);
            EXPECT_EQ(parsed->month, c.month);
            EXPECT_EQ(parsed->day, c.day);
        }
    }
}

TEST(Clock, SystemClockReadsTheHostTime)
{
    EXPECT_GE(platform::system_clock().now().year, 2020);
}

} // namespace
