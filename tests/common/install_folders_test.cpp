/*
 * Checks how the programs find their install folder and the Windows folder. Each test changes the
 * drives, folders or machine lines of a fixture and asks again, so the answers must follow the
 * current machine and not an earlier result. The returned folders end in a backslash, ready for a
 * file name.
 */
#include "common/install_folders.h"

#include "platform/machine.h"
#include "platform/program_file.h"
#include "tests/support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

using testing_support::MachineFixture;

TEST(InstallFolders, FindInstallFolderTriesCThenDThenTakesE)
{
    MachineFixture machine;
    EXPECT_EQ(common::find_install_folder(), "c:\\ORNEX\\");

    // Without the folder on C, and with D still empty, the search falls through to E.
    machine.remove("ORNEX");
    machine.add_drive('d');
    machine.add_drive('e');
    EXPECT_EQ(common::find_install_folder(), "e:\\ORNEX\\"); // taken even though it does not exist

    // The lower-case folder is found, yet the answer keeps the fixed spelling ORNEX.
    std::filesystem::create_directories(machine.drive_root('d') / "ornex");
    EXPECT_EQ(common::find_install_folder(), "d:\\ORNEX\\");

    // D still has its folder, so this shows that C is asked first.
    machine.make_folder("Ornex");
    EXPECT_EQ(common::find_install_folder(), "c:\\ORNEX\\");
}

TEST(InstallFolders, ViewerUsesItsOwnFolderWhenItLiesInADrive)
{
    MachineFixture machine;
    // The test program lies outside every drive: the recorder's rule applies.
    EXPECT_EQ(common::viewer_install_folder(), "c:\\ORNEX\\");

    // Drive X is the folder that holds the test program.
    auto own = platform::own_program_file();
    std::filesystem::create_directories(machine.prefix() / "dosdevices");
    std::filesystem::create_directory_symlink(machine.drive_root('c'), machine.prefix() / "dosdevices" / "c:");
    std::filesystem::create_directory_symlink(own.parent_path(), machine.prefix() / "dosdevices" / "x:");
    // The machine is loaded only after the links for C and X are in place, so that it knows both
    // drives.
    platform::set_machine(platform::Machine::load(machine.prefix()));
    auto folder = common::viewer_install_folder();
    EXPECT_TRUE(folder == "X:\\" || folder == "x:\\") << folder;
}

TEST(InstallFolders, WindowsFolderEndsInABackslash)
{
    MachineFixture machine;
    EXPECT_EQ(common::windows_folder(), "C:\\WINDOWS\\");
    machine.set_machine_lines({ "windows = D:\\WIN95" });
    EXPECT_EQ(common::windows_folder(), "D:\\WIN95\\");
}
