// The recorder's files as ORNREC itself leaves them, run after run.
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"
#include "tests/support/settings_lines.h"

#include <gtest/gtest.h>

using testing_support::lines_of;
using testing_support::MachineFixture;
using Lines = std::vector<std::string>;

namespace {

// Every report item on, turn-off times off (the program then ends after its work).
void write_settings(MachineFixture& machine)
{
    machine.write_settings(testing_support::ending_recorder_settings().lines());
}

testing::AssertionResult recorder_ran(MachineFixture& machine)
{
    return testing_support::ran_cleanly(machine.run("ORNREC"));
}

} // namespace

TEST(RecorderFiles, ATypicalChangeFromRunToRun)
{
    MachineFixture machine;
    write_settings(machine);
    machine.write("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    machine.write("DATA/good.txt", "1");
    // Host names that Windows could never show stay out of every file.
    machine.write("DATA/line\nbreak.txt", "22");
    machine.write("DATA/star*.txt", "333");
    ASSERT_TRUE(recorder_ran(machine));
    auto first = lines_of(machine.read("ORNEX/Snapshot.dat"));
    EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
    for (auto const& line : first) {
        EXPECT_EQ(line.find("break.txt"), std::string::npos) << line;
        EXPECT_EQ(line.find("star"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(first.begin(), first.end(), "C:\\DATA\\good.txt"), 1);

    machine.write("NEWAPP/newapp.exe", "program");
    machine.write("WINDOWS/WIN.INI", "[windows]\r\nload=newapp.exe\r\n");
    ASSERT_TRUE(recorder_ran(machine));
    auto report = lines_of(machine.read("ORNEX/Report.dat"));
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report[0], "*" + first[0]);
    EXPECT_EQ(report[1], "AC:\\NEWAPP\\");
    EXPECT_EQ(report[2], "CC:\\NEWAPP\\newapp.exe");
    EXPECT_EQ(report[report.size() - 6], "YC:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(report.back(), "ZC:\\WINDOWS\\WIN.INI");

    auto second = lines_of(machine.read("ORNEX/Snapshot.dat"));
    ASSERT_TRUE(recorder_ran(machine));
    report.push_back("*" + second[0]);
    EXPECT_EQ(lines_of(machine.read("ORNEX/Report.dat")), report);
    for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp", "Listing.tmp", "Records.tmp", "Report.wrk" })
        EXPECT_FALSE(machine.exists(std::string("ORNEX/") + name)) << name;
    // Each name left out is noted once a run, with its folder.
    auto log = lines_of(machine.read("ORNEX/Error.log"));
    ASSERT_EQ(log.size(), 12u);
    for (std::size_t run = 0; run < 3; ++run) {
        EXPECT_EQ(log[run * 4], "Name left out of the listing: C:\\DATA\\line<0A>break.txt");
        EXPECT_EQ(log[run * 4 + 2], "Name left out of the listing: C:\\DATA\\star*.txt");
    }
}
