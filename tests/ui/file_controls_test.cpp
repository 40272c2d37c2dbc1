/*
 * Runs the drive, folder and file lists against the drives and folders of a test machine, checking
 * what they list, how they order it and what they keep when a path cannot be opened.
 */
#include "ui/file_controls.h"

#include "tests/support/machine_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/form.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

namespace {

// Members are built in this order and destroyed in reverse, so the form and its lists go before
// the machine they read from.
struct FileControls : testing::Test {
    testing_support::MachineFixture machine;
    ui_testing::UiFixture ui;
    ui::Form form { "DirectSearchForm" };
};

TEST_F(FileControls, DriveListShowsEveryDriveWithItsLabel)
{
    machine.add_drive('e', { "label = BACKUP", "type = removable" });
    machine.add_drive('d');
    auto& drives = form.add<ui::DriveList>("Drive1");
    // The drives were added as e, then d, but are listed by letter; c: is there without being
    // added.
    EXPECT_EQ(drives.items(), (Lines { "c:", "d:", "e: [BACKUP]" }));
    EXPECT_EQ(drives.index(), 0);
    // Each entry's drive comes back as a drive, not as text to take apart.
    struct Case {
        int entry;
        char letter;
        platform::DriveType type;
        char const* label;
    };
    for (auto c : { Case { 0, 'c', platform::DriveType::Fixed, "" }, Case { 1, 'd', platform::DriveType::Fixed, "" },
             Case { 2, 'e', platform::DriveType::Removable, "BACKUP" } }) {
        SCOPED_TRACE(c.entry);
        auto const* drive = drives.drive(c.entry);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->letter, c.letter);
        EXPECT_EQ(drive->type, c.type);
        EXPECT_EQ(drive->label, c.label);
    }
    EXPECT_EQ(drives.current_drive(), drives.drive(0));
    EXPECT_EQ(drives.drive(3), nullptr);
    EXPECT_EQ(drives.drive(-1), nullptr);
    // An entry that is no longer the one the drive list made has no drive.
    drives.remove_item(0);
    // Entry 0 now reads d:, standing where c: was, and the lookup gives no drive rather than the
    // wrong one.
    EXPECT_EQ(drives.drive(0), nullptr);
}

TEST_F(FileControls, DirListListsSubfoldersAndKeepsItsFolderOnFailure)
{
    machine.make_folder("Data/beta");
    machine.make_folder("Data/Alpha");
    machine.write("Data/file.txt", "x");
    auto& dirs = form.add<ui::DirList>("Dir1");
    // The trailing backslash is dropped and the case stays as given, although the folder was made
    // as Data. Only subfolders are listed, so file.txt is absent.
    ASSERT_TRUE(dirs.set_path("C:\\DATA\\").ok());
    EXPECT_EQ(dirs.path(), "C:\\DATA");
    EXPECT_EQ(dirs.items(), (Lines { "C:\\DATA\\Alpha", "C:\\DATA\\beta" }));
    auto failed = dirs.set_path("C:\\Missing");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(dirs.path(), "C:\\DATA");
    // The entries survive the failed call along with the path.
    EXPECT_EQ(dirs.count(), 2);
}

TEST_F(FileControls, FileListListsFilesMatchingItsPattern)
{
    machine.make_folder("Data/sub");
    machine.write("Data/b.TXT", "x");
    machine.write("Data/a.txt", "x");
    machine.write("Data/.hidden.txt", "x");
    machine.write("Data/c.dat", "x");
    auto& files = form.add<ui::FileList>("File1");
    ASSERT_TRUE(files.set_path("C:\\Data").ok());
    EXPECT_EQ(files.items(), (Lines { ".hidden.txt", "a.txt", "b.TXT", "c.dat" }));
    files.set_pattern("*.txt");
    // Setting the path again reads the folder with the new pattern. The match ignores case, so
    // b.TXT stays and c.dat goes; the subfolder appears in neither listing.
    ASSERT_TRUE(files.set_path("C:\\Data").ok());
    EXPECT_EQ(files.items(), (Lines { ".hidden.txt", "a.txt", "b.TXT" }));
    EXPECT_FALSE(files.set_path("C:\\Nowhere").ok());
    EXPECT_EQ(files.path(), "C:\\Data");
}

} // namespace
