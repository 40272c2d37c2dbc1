/*
 * Checks that written_host_path puts the drive's root before the components as written, whether or
 * not they exist, and gives an empty string for an unknown drive, a relative path or one that
 * climbs with dot-dot.
 */
#include "platform/written_host_path.h"

#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(WrittenHostPath, TheDriveRootAndTheComponentsAsWritten)
{
    testing_support::MachineFixture fixture;
    fixture.add_drive('d');
    auto const& machine = platform::machine();
    auto c = machine.drive('c')->root.string();
    auto d = machine.drive('d')->root.string();
    struct Case {
        std::string_view windows;
        std::string host;
    };
    // A closing separator is kept: "d:\bin\" becomes the root of D followed by "/bin/".
    for (auto const& [windows, host] : { Case { "C:\\ORNEX\\Report.dat", c + "/ORNEX/Report.dat" },
             Case { "d:\\bin\\", d + "/bin/" }, Case { "D:\\Gone\\Never Was.txt", d + "/Gone/Never Was.txt" },
             Case { "C:\\", c + "/" }, Case { "C:\\a\\..\\..\\etc\\passwd", "" }, Case { "Q:\\x", "" },
             Case { "relative\\x", "" }, Case { "", "" } }) {
        SCOPED_TRACE(std::string(windows));
        EXPECT_EQ(platform::written_host_path(machine, windows), host);
    }
}

} // namespace
