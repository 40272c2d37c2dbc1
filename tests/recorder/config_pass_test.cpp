#include "tests/recorder/detection_fixture.h"
#include "tests/support/ordinary_user.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace detection_tests;

TEST(ConfigPass, TurnOffLinesFollowTheConfigurationCopies)
{
    RecorderFixture f;
    f.write("autoexec.bat", "~not a turn-off\r\n*END SYSTEM.INI*?\r\n", kTime);
    run(f, 8);
    auto snapshot = f.machine.read("ORNEX/Snapshot.dat");
    f.machine.write("ORNEX/Snapshot.dat",
        snapshot + crlf({ "~03-27-2001 @ 12:00:00 - Closed illegally.", "stray", "~03-27-2001 @ 18:00:00" }));
    run(f, 9);
    EXPECT_EQ(f.report(),
        (Lines { "*03-27-2001 @ 08:00:00", "~03-27-2001 @ 12:00:00 - Closed illegally.", "~03-27-2001 @ 18:00:00" }));
}

// A configuration file that exists but cannot be read keeps its stored copy in
// the new snapshot (and the failure is logged), so that once it can be read
// again it is compared with what it was, not reported as wholly new.
TEST(ConfigPass, AnUnreadableConfigurationFileKeepsItsStoredCopy)
{
    RecorderFixture f;
    f.write("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n", kTime);
    run(f, 8);
    std::filesystem::permissions(f.machine.host("WINDOWS/WIN.INI"), std::filesystem::perms::none);
    {
        testing_support::OrdinaryUser user(f.machine.prefix());
        SKIP_UNLESS_ORDINARY(user);
        run(f, 9);
    }
    auto snapshot = f.snapshot();
    auto end = std::find(snapshot.begin(), snapshot.end(), "*END WIN.INI*");
    ASSERT_NE(end, snapshot.end());
    EXPECT_EQ(Lines(end - 3, end), (Lines { "*END CONFIG.SYS*", "[windows]", "load=" }));
    EXPECT_EQ(f.report(), Lines { "*03-27-2001 @ 08:00:00" });
    auto log = f.lines("ORNEX/Error.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Permission denied: C:\\WINDOWS\\WIN.INI");

    std::filesystem::permissions(
        f.machine.host("WINDOWS/WIN.INI"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    run(f, 10);
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "*03-27-2001 @ 09:00:00" }));
}
