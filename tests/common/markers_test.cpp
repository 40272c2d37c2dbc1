/*
 * Checks marker files, whose first line holds a date as month-day-year. A fixed clock makes the
 * written date predictable, and the tests compare it both through the reader and as raw file
 * content.
 */
#include "common/markers.h"

#include "tests/support/fixed_clock.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

namespace {

class Markers : public ::testing::Test {
protected:
    testing_support::FixedClock clock;
    testing_support::MachineFixture machine;
};

} // namespace

TEST_F(Markers, WriteAndReadBack)
{
    EXPECT_EQ(common::todays_marker_date(clock), "03-27-2001");
    // A missing file gives no value, while the empty file further down gives an empty text.
    EXPECT_FALSE(common::read_marker("C:\\ORNEX\\cr.txt").has_value());

    machine.write("ORNEX/cr.txt", "01-01-1999\r\nsecond line\r\n");
    EXPECT_EQ(common::read_marker("c:\\ornex\\CR.TXT"), "01-01-1999");
    ASSERT_TRUE(common::write_marker("C:\\ORNEX\\cr.txt", clock).ok());
    // Writing replaces the whole file, so the old second line is gone too.
    EXPECT_EQ(machine.read("ORNEX/cr.txt"), "03-27-2001\r\n");
    EXPECT_EQ(common::read_marker("C:\\ORNEX\\cr.txt"), "03-27-2001");

    machine.write("ORNEX/cs.txt", "");
    EXPECT_EQ(common::read_marker("C:\\ORNEX\\cs.txt"), "");
    // A last line without a line break still counts as a full line.
    machine.write("ORNEX/cs.txt", "12-31-2000");
    EXPECT_EQ(common::read_marker("C:\\ORNEX\\cs.txt"), "12-31-2000");
}

TEST_F(Markers, WriteFailsWhereNothingCanBeWritten)
{
    machine.add_drive('d', { "readonly = yes" });
    EXPECT_FALSE(common::write_marker("D:\\cr.txt", clock).ok());
    // A missing folder makes the write fail.
    EXPECT_FALSE(common::write_marker("C:\\NOWHERE\\cr.txt", clock).ok());
}
