#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using testing_support::MachineFixture;

namespace {

std::map<std::string, std::string> host_env(MachineFixture const& machine)
{
    return { { "XDG_CONFIG_HOME", (machine.prefix() / "host-config").string() },
             { "XDG_DATA_HOME", (machine.prefix() / "host-data").string() } };
}

TEST(Setup, InstallsIntoAnEmptyPrefix)
{
    MachineFixture machine;
    std::filesystem::remove_all(machine.drive_root('c'));
    auto result = machine.run("ORNSETUP", {}, host_env(machine));
    ASSERT_EQ(result.status, 0) << result.output;

    for (auto file : { "ORNEX/ORNEX.exe", "ORNEX/ORNUNI.exe", "ORNEX/ORNREC.exe", "ORNEX/ORNEX.ini", "ORNEX/ORNEX.txt",
                       "WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe", "WINDOWS/WIN.INI", "WINDOWS/SYSTEM.INI" }) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(machine.exists(file));
    }
    EXPECT_EQ(machine.read("WINDOWS/Start Menu/Programs/Korvane.lnk"), "C:\\ORNEX\\ORNEX.exe\r\n");
    EXPECT_EQ(testing_support::lines_of(machine.read("ORNEX/ORNEX.ini")),
              (std::vector<std::string> { "c", " 0 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "", " 0 " }));

    struct stat status {};
    ASSERT_EQ(::stat(machine.host("ORNEX").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    auto autostart = machine.prefix() / "host-config" / "autostart";
    ASSERT_TRUE(std::filesystem::exists(autostart));
    auto entry = std::filesystem::directory_iterator(autostart)->path();
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("korvane-machine\" logon"), std::string::npos) << text;
    EXPECT_NE(text.find(machine.prefix().string()), std::string::npos) << text;
}

TEST(Setup, KeepsTheDataOfAnExistingInstall)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    machine.write_settings({ "cd", " 7 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "", " 0 " });
    machine.write("ORNEX/Report.dat", "*01-01-2026 @ 10:00:00\r\n");
    machine.write("ORNEX/Snapshot.dat", "01-02-2026 @ 10:00:00\r\n***\r\n");
    machine.write("ORNEX/ORNEX.exe", "stale program");
    auto settings = machine.read("ORNEX/ORNEX.ini");

    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), settings);
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), "*01-01-2026 @ 10:00:00\r\n");
    EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), "01-02-2026 @ 10:00:00\r\n***\r\n");
    EXPECT_NE(machine.read("ORNEX/ORNEX.exe"), "stale program");
}

// Log-on starts the recorder from the StartUp folder; shut-down makes it note
// the turn-off time, which the next log-on carries into the report.
TEST(MachineTool, LogonAndShutdownRecordATurnOffTime)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    auto run_tool = [&](std::string const& command) {
        auto result = machine.run_command("korvane-machine", { command }, host_env(machine));
        EXPECT_EQ(result.status, 0) << command << ": " << result.output;
        return result.status;
    };
    ASSERT_EQ(run_tool("logon"), 0);
    EXPECT_TRUE(machine.exists("ORNEX/Snapshot.dat"));
    ASSERT_EQ(run_tool("shutdown"), 0);
    auto snapshot = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
    ASSERT_FALSE(snapshot.empty());
    EXPECT_EQ(snapshot.back().substr(0, 1), "~");

    ASSERT_EQ(run_tool("logon"), 0);
    ASSERT_EQ(run_tool("shutdown"), 0);
    auto report = testing_support::lines_of(machine.read("ORNEX/Report.dat"));
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report.front().substr(0, 1), "*");
    EXPECT_EQ(report.back(), snapshot.back());
}

} // namespace
