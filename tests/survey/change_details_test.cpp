/*
 * Checks that the details text stored for a changed file and the sizes read back from it agree,
 * and that a malformed text still yields sizes.
 */
#include "survey/change_details.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// What the recorder writes, the viewer reads back.
TEST(ChangeDetails, TheSizesWrittenAreTheSizesRead)
{
    struct Case {
        std::int64_t old_size, new_size;
        std::string_view text;
    };
    // A size of 0 or more has a space where a negative one has its minus sign. 4294967296 is 2^32,
    // one more than 32 bits hold.
    for (auto c : { Case { 5, 6, "Size: 5 => 6      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC" },
             Case { -1, 0, "Size:-1 => 0      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC" },
             Case { 4294967296, -1,
                 "Size: 4294967296 =>-1      Date: 03/27/2001 08:15:42 UTC => 03/28/2001 08:00:00 UTC" } }) {
        SCOPED_TRACE(c.text);
        auto const text
            = survey::change_details(c.old_size, c.new_size, "03/27/2001 08:15:42 UTC", "03/28/2001 08:00:00 UTC");
        EXPECT_EQ(text, c.text);
        auto const sizes = survey::sizes_of_details(text);
        EXPECT_EQ(sizes.old_size, c.old_size);
        EXPECT_EQ(sizes.new_size, c.new_size);
    }
}

TEST(ChangeDetails, AnyTextReadsAsSomeSizes)
{
    // Spaces between digits are skipped, so "1 2" reads as 12. The long row of nines stops at 18
    // digits, as a 19th nine would pass the 64-bit limit.
    struct Case {
        std::string_view text;
        std::int64_t old_size, new_size;
    };
    // A number too long stops growing short of an overflow.
    for (auto c : { Case { "", 0, 0 }, Case { "Size:", 0, 0 }, Case { "Size: 1 2 => 3", 12, 3 },
             Case { "Size: 99999999999999999999999 => 1", 999999999999999999, 1 }, Case { "no size here", 0, 0 } }) {
        SCOPED_TRACE(c.text);
        auto const sizes = survey::sizes_of_details(c.text);
        EXPECT_EQ(sizes.old_size, c.old_size);
        EXPECT_EQ(sizes.new_size, c.new_size);
    }
}

} // namespace
