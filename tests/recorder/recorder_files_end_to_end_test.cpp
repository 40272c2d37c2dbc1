// The recorder's files as ORNREC itself leaves them, run after run.
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"
#include "tests/support/settings_lines.h"

#include <filesystem>
#include <fstream>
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

// A prepared folder mapped as fixed drive D, the way a user maps /usr: a
// package installed between two log-ons is seen whole in the block, its
// commands (links in a bin folder) and its oddly named files included.
TEST(RecorderFiles, APackageOnAMappedFixedDrive)
{
    MachineFixture machine;
    auto d = machine.add_drive('d', { "type = fixed" });
    auto settings = testing_support::ending_recorder_settings();
    settings.drives = "CD";
    machine.write_settings(settings.lines());
    auto put = [&](std::string const& relative, std::string_view bytes) {
        std::filesystem::create_directories((d / relative).parent_path());
        std::ofstream(d / relative) << bytes;
    };
    put("bin/ls", "elf");
    put("share/man/man1/ls.1.gz", "man");
    ASSERT_TRUE(recorder_ran(machine));

    put("games/cowsay", "#!/usr/bin/perl");
    put("share/cowsay/cows/default.cow", "cow");
    put("share/man/man3/Text::CharWidth.3pm.gz", "man");
    put("share/man/man1/cowsay.1.gz", "man");
    std::filesystem::create_symlink("../games/cowsay", d / "bin" / "cowsay");
    std::filesystem::create_symlink("cowsay", d / "games" / "cowthink");
    ASSERT_TRUE(recorder_ran(machine));

    auto report = lines_of(machine.read("ORNEX/Report.dat"));
    ASSERT_FALSE(report.empty());
    auto first_run = report.front();
    // New folders in the walk's breadth-first order, then their files, then
    // the new files of old folders.
    EXPECT_EQ(report,
        (Lines { first_run, "AD:\\games\\", "AD:\\share\\cowsay\\", "AD:\\share\\cowsay\\cows\\",
            "AD:\\share\\man\\man3\\", "CD:\\games\\cowsay", "CD:\\games\\cowthink",
            "CD:\\share\\cowsay\\cows\\default.cow", "CD:\\share\\man\\man3\\Text::CharWidth.3pm.gz",
            "DD:\\bin\\cowsay", "DD:\\share\\man\\man1\\cowsay.1.gz" }));
}
