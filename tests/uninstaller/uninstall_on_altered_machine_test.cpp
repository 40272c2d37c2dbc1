// The uninstaller's stops and reports on a machine that is not quite as the
// setup left it, run through the script interface.
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using testing_support::MachineFixture;

namespace {

constexpr char kStartupFolder[] = "WINDOWS/Start Menu/Programs/StartUp";
constexpr char kShortcut[] = "WINDOWS/Start Menu/Programs/Korvane.lnk";

// Host entries the uninstaller removes are looked for inside the machine.
std::map<std::string, std::string> host_env(MachineFixture const& machine)
{
    return { { "XDG_CONFIG_HOME", (machine.prefix() / "host-config").string() },
        { "XDG_DATA_HOME", (machine.prefix() / "host-data").string() } };
}

using testing_support::has_line;

// Settings, the recorder in the per-user StartUp folder, the shortcut, and
// some data in the install folder.
void install(MachineFixture const& machine)
{
    machine.write_default_settings();
    machine.write(std::string(kStartupFolder) + "/ORNREC.exe", "recorder");
    machine.write(kShortcut, "C:\\ORNEX\\ORNEX.exe\r\n");
    machine.write("ORNEX/Report.dat", "*03-27-2001 @ 08:15:42\r\n");
}

TEST(UninstallOnAlteredMachine, StopsBeforeRemovingAnything)
{
    struct Case {
        char const* name;
        char const* remove;              // taken away after the install
        std::vector<std::string> script; // after the confirmation
        std::vector<std::string> boxes;  // message boxes after the confirmation
    };
    Case const cases[] = {
        { "no settings file", "ORNEX/ORNEX.ini", { "answer OK" },
            { "msgbox title=\"ATTENTION\" icon=critical buttons=ok text=\"Configuration file for Korvane is missing. "
              "Unable to "
              "monitor system.\"" } },
        { "no recorder in the StartUp folder", "WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe",
            { "answer OK", "answer OK" },
            { "msgbox title=\"Error occuurred.\" icon=none buttons=ok text=\"Error 53. File not found\"",
                "msgbox title=\"Aborting uninstall\" icon=none buttons=ok text=\"C:\\\\WINDOWS\\\\Start "
                "Menu\\\\Programs\\\\StartUp\\\\"
                "ORNREC.exe not found. Unable to uninstall Korvane Report Generator.\"" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        install(machine);
        machine.remove(c.remove);
        std::vector<std::string> script { "answer Yes" };
        script.insert(script.end(), c.script.begin(), c.script.end());
        // A step after the end would be an error if the uninstaller went on.
        script.push_back("dump WaitForm");
        auto run = machine.run("ORNUNI", script, host_env(machine), 30);
        EXPECT_EQ(run.status, 0) << run.log << run.output;
        std::vector<std::string> boxes;
        for (auto const& line : testing_support::lines_of(run.log))
            if (line.rfind("msgbox ", 0) == 0)
                boxes.push_back(line);
        ASSERT_FALSE(boxes.empty()) << run.log;
        boxes.erase(boxes.begin());
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(run.log.find("script error"), std::string::npos) << run.log;
        EXPECT_TRUE(machine.exists(kShortcut));
        EXPECT_TRUE(machine.exists("ORNEX/Report.dat"));
    }
}

// Only the ordinary files of the install folder are deleted: a hidden one
// stays, and the folder that still holds it is reported.
TEST(UninstallOnAlteredMachine, LeavesAHiddenFileAndReportsTheFolder)
{
    MachineFixture machine;
    install(machine);
    machine.write("ORNEX/.hidden", "kept");
    auto run = machine.run("ORNUNI", { "answer Yes", "answer OK" }, host_env(machine), 30);
    EXPECT_EQ(run.status, 0) << run.log << run.output;
    EXPECT_TRUE(has_line(run.log, "msgbox title=\"\" icon=none buttons=ok text=\"Trouble deleting c:\\\\ORNEX\\\\\""))
        << run.log;
    EXPECT_EQ(run.log.find("Trouble deleting c:\\\\ORNEX\\\\.hidden"), std::string::npos) << run.log;
    EXPECT_TRUE(machine.exists("ORNEX/.hidden"));
    EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
    EXPECT_FALSE(machine.exists("ORNEX/ORNEX.ini"));
    EXPECT_FALSE(machine.exists(kShortcut));
    EXPECT_FALSE(machine.exists(std::string(kStartupFolder) + "/ORNREC.exe"));
}

} // namespace
