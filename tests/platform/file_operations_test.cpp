/*
 * Runs the file operations on machine paths and then looks at the host folders to see what really
 * happened. Each test starts with one five-byte file in the Work folder and adds the files or
 * drives it needs. Failures are checked twice where it matters: by the error number, and by the
 * names and contents left behind. Paths are often given in another letter case than the stored
 * name, since lookups must ignore case.
 */
#include "platform/file_operations.h"

#include "platform/errors.h"
#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

// Reads the host folder directly, so that a leftover work file shows up even if the platform's own
// listing would hide it. The iterator promises no order, hence the sort.
std::vector<std::string> host_names(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileOperationsTest : public ::testing::Test {
protected:
    FileOperationsTest() { machine.write("Work/Notes.txt", "hello"); }
    MachineFixture machine;
};

TEST_F(FileOperationsTest, SizeDateAndKind)
{
    EXPECT_EQ(*platform::file_size("c:\\work\\NOTES.TXT"), 5);
    // The file clock may count from another epoch than Unix time, so the value is converted to
    // system time before it is cut to whole seconds.
    auto written = fs::last_write_time(machine.host("Work/Notes.txt"));
    auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch())
              .count();
    EXPECT_EQ(*platform::file_mtime("C:\\Work\\Notes.txt"), seconds);
    // A missing file in an existing folder and a missing folder have different error numbers.
    EXPECT_EQ(platform::file_size("C:\\Work\\none").error().number, platform::kFileNotFound);
    EXPECT_EQ(platform::file_size("C:\\None\\none").error().number, platform::kPathNotFound);
    EXPECT_TRUE(platform::is_file("C:\\Work\\Notes.txt"));
    EXPECT_FALSE(platform::is_folder("C:\\Work\\Notes.txt"));
    EXPECT_TRUE(platform::is_folder("C:\\WORK"));
    EXPECT_FALSE(platform::is_file("C:\\WORK"));
}

TEST_F(FileOperationsTest, CopyKeepsContentAndDateAndLeavesNoTemporary)
{
    // Two days back, so that a copy stamped with the current time cannot pass for one that kept
    // the date.
    fs::last_write_time(machine.host("Work/Notes.txt"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_TRUE(platform::copy_file("C:\\Work\\Notes.txt", "C:\\Work\\Copy.txt").ok());
    EXPECT_EQ(machine.read("Work/Copy.txt"), "hello");
    EXPECT_EQ(*platform::file_mtime("C:\\Work\\Copy.txt"), *platform::file_mtime("C:\\Work\\Notes.txt"));
    // Copying over an existing file replaces it.
    machine.write("Work/Other.txt", "other and longer");
    ASSERT_TRUE(platform::copy_file("C:\\Work\\Notes.txt", "C:\\Work\\Other.txt").ok());
    EXPECT_EQ(machine.read("Work/Other.txt"), "hello");
    // The exact list proves that neither copy left a work file behind.
    EXPECT_EQ(host_names(machine.host("Work")), (std::vector<std::string> { "Copy.txt", "Notes.txt", "Other.txt" }));
}

TEST_F(FileOperationsTest, CopyErrors)
{
    EXPECT_EQ(platform::copy_file("C:\\Work\\none", "C:\\Work\\x").error().number, platform::kFileNotFound);
    EXPECT_EQ(platform::copy_file("C:\\Work\\Notes.txt", "C:\\None\\x").error().number, platform::kPathNotFound);
    // The destination is an existing folder: the copy is refused, not placed inside it.
    EXPECT_EQ(platform::copy_file("C:\\Work\\Notes.txt", "C:\\Work").error().number, platform::kPathFileAccessError);
    machine.add_drive('d', { "type = cdrom" });
    EXPECT_EQ(platform::copy_file("C:\\Work\\Notes.txt", "D:\\x").error().number, platform::kPermissionDenied);
    EXPECT_TRUE(host_names(machine.drive_root('d')).empty());
}

TEST_F(FileOperationsTest, FailedCopyLeavesNoPartialFileAndTheOldDestination)
{
    // The volume holds 64 KiB and the source is 200 KiB, so the copy must run out of space.
    platform_tests::ScratchMount mount(machine.add_drive('a', { "type = removable" }), "64k");
    SKIP_UNLESS_MOUNTED(mount);
    machine.write("Work/big.bin", std::string(200 * 1024, 'b'));
    // The stream is a temporary that closes at the end of the statement, so the old content is
    // written before the copy starts.
    std::ofstream(mount.point() / "big.bin") << "old copy";

    auto copied = platform::copy_file("C:\\Work\\big.bin", "A:\\big.bin");
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().number, platform::kDiskFull);
    // The failed copy must not touch the old file until the new one is complete, and must clear
    // away what it had written.
    EXPECT_EQ(host_names(mount.point()), (std::vector<std::string> { "big.bin" }));
    std::ifstream in(mount.point() / "big.bin");
    std::string old;
    std::getline(in, old);
    EXPECT_EQ(old, "old copy");

    // With no earlier file at the destination, a failure must leave no new name at all.
    EXPECT_FALSE(platform::copy_file("C:\\Work\\big.bin", "A:\\new.bin").ok());
    EXPECT_EQ(host_names(mount.point()), (std::vector<std::string> { "big.bin" }));
}

TEST_F(FileOperationsTest, RenameReplacesInOneStep)
{
    machine.write("Work/Report.new", "new");
    machine.write("Work/Report.dat", "old");
    ASSERT_TRUE(platform::rename_file("C:\\Work\\report.NEW", "C:\\Work\\REPORT.DAT").ok());
    // The existing name keeps its spelling: the file was replaced, not added.
    EXPECT_EQ(host_names(machine.host("Work")), (std::vector<std::string> { "Notes.txt", "Report.dat" }));
    EXPECT_EQ(machine.read("Work/Report.dat"), "new");

    // The same file under another letter case takes the new spelling.
    ASSERT_TRUE(platform::rename_file("C:\\Work\\Notes.txt", "C:\\Work\\NOTES.TXT").ok());
    EXPECT_EQ(host_names(machine.host("Work")), (std::vector<std::string> { "NOTES.TXT", "Report.dat" }));

    // A missing source is reported as a file, a missing destination folder as a path.
    EXPECT_EQ(platform::rename_file("C:\\Work\\none", "C:\\Work\\x").error().number, platform::kFileNotFound);
    EXPECT_EQ(platform::rename_file("C:\\Work\\NOTES.TXT", "C:\\Nowhere\\x").error().number, platform::kPathNotFound);
}

TEST_F(FileOperationsTest, DeleteAndFolders)
{
    using namespace platform;
    ASSERT_TRUE(make_folder("C:\\Work\\New Folder").ok());
    EXPECT_TRUE(fs::is_directory(machine.host("Work/New Folder")));
    // The name exists in another letter case, which counts as already there.
    EXPECT_EQ(make_folder("C:\\work\\new folder").error().number, kPathFileAccessError);
    EXPECT_EQ(make_folder("C:\\None\\Sub").error().number, kPathNotFound);
    machine.write("Work/New Folder/x", "");
    // A folder that still holds a file is not removed; once "x" is deleted below, the same call
    // succeeds.
    EXPECT_EQ(remove_folder("C:\\Work\\New Folder").error().number, kPathFileAccessError);
    ASSERT_TRUE(delete_file("C:\\Work\\New Folder\\X").ok());
    EXPECT_EQ(delete_file("C:\\Work\\New Folder\\X").error().number, kFileNotFound);
    // Deleting works on files only, so a folder's name is reported as a file not found.
    EXPECT_EQ(delete_file("C:\\Work\\New Folder").error().number, kFileNotFound);
    ASSERT_TRUE(remove_folder("C:\\Work\\New Folder").ok());
    EXPECT_EQ(remove_folder("C:\\Work\\New Folder").error().number, kPathNotFound);

    machine.add_drive('d', { "readonly = yes" });
    // Written through the host, since the drive refuses changes made through the platform calls.
    std::ofstream(machine.drive_root('d') / "keep.txt") << "k";
    EXPECT_EQ(delete_file("D:\\keep.txt").error().number, kPermissionDenied);
    EXPECT_EQ(make_folder("D:\\x").error().number, kPermissionDenied);
    EXPECT_EQ(rename_file("D:\\keep.txt", "D:\\moved.txt").error().number, kPermissionDenied);
    // The refused delete and rename must have left the file under its old name.
    EXPECT_TRUE(fs::exists(machine.drive_root('d') / "keep.txt"));
}

} // namespace
