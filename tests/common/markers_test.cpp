#include "common/markers.h"

#include "platform/clock.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

namespace {

class FixedClock final : public platform::Clock {
public:
    platform::DateTime now() const override { return time; }
    platform::DateTime time { 2001, 3, 27, 8, 15, 42, 0 };
};

class Markers : public ::testing::Test {
protected:
    Markers() { platform::set_clock(&clock); }
    ~Markers() override { platform::set_clock(nullptr); }
    FixedClock clock;
    testing_support::MachineFixture machine;
};

} // namespace

TEST_F(Markers, WriteAndReadBack)
{
    EXPECT_EQ(common::todays_marker_date(), "03-27-2001");
    EXPECT_FALSE(common::read_marker("C:\\ORNEX\\cr.txt").has_value());

    machine.write("ORNEX/cr.txt", "01-01-1999\r\nsecond line\r\n");
    EXPECT_EQ(common::read_marker("c:\\ornex\\CR.TXT"), "01-01-1999");
    ASSERT_TRUE(common::write_marker("C:\\ORNEX\\cr.txt").ok());
    EXPECT_EQ(machine.read("ORNEX/cr.txt"), "03-27-2001\r\n");
    EXPECT_EQ(common::read_marker("C:\\ORNEX\\cr.txt"), "03-27-2001");

    machine.write("ORNEX/cs.txt", "");
    EXPECT_EQ(common::read_marker("C:\\ORNEX\\cs.txt"), "");
    machine.write("ORNEX/cs.txt", "12-31-2000");
    EXPECT_EQ(common::read_marker("C:\\ORNEX\\cs.txt"), "12-31-2000");
}

TEST_F(Markers, WriteFailsWhereNothingCanBeWritten)
{
    machine.add_drive('d', { "readonly = yes" });
    EXPECT_FALSE(common::write_marker("D:\\cr.txt").ok());
    EXPECT_FALSE(common::write_marker("C:\\NOWHERE\\cr.txt").ok());
}
