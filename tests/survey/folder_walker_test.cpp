/*
 * Walks drives backed by host folders and compares the whole list that comes back, so the order is
 * checked along with the content. The tests lay out folders, then mostly call
 * list_monitored_folders, which goes through the given drive letters in turn; folder_walker is
 * called directly where the way the walk ended matters. WalkObservers lets a test act during a
 * walk or record what it met.
 */
#include "survey/folder_walker.h"

#include "platform/machine.h"
#include "tests/platform/scratch_mount.h"
#include "tests/support/machine_fixture.h"
#include "tests/survey/listing_ahead.h"

#include <gtest/gtest.h>
#include <set>

using survey::FolderList;
using survey::list_monitored_folders;

TEST(FolderWalker, ListsBreadthFirstInNameOrderWithoutTheInstallFolder)
{
    testing_support::MachineFixture machine;
    // The names are chosen so that byte order would fail: b has to come before WINDOWS, and a1
    // before A2, which holds only when case is ignored.
    for (auto folder : { "b/B1", "A/a1", "A/A2", "ORNEX/Inside", "WINDOWS/SYSTEM", ".hidden" })
        machine.make_folder(folder);
    machine.write("A/file.txt", "not a folder");
    // The install folder is left out in whatever letter case either side spells it.
    EXPECT_EQ(survey::list_monitored_folders("C", "c:\\ornex\\"),
        (survey::FolderList { "C:\\", "C:\\.hidden\\", "C:\\A\\", "C:\\b\\", "C:\\WINDOWS\\", "C:\\A\\a1\\",
            "C:\\A\\A2\\", "C:\\b\\B1\\", "C:\\WINDOWS\\SYSTEM\\" }));
}

TEST(FolderWalker, WalksTheMonitoredDrivesInTheirOrder)
{
    testing_support::MachineFixture machine;
    machine.add_drive('e');
    machine.add_drive('d');
    std::filesystem::create_directories(machine.drive_root('d') / "Data");
    struct Case {
        char const* drives;
        survey::FolderList expected;
    };
    for (auto const& c : { Case { "", {} }, Case { "Q", {} }, // no such drive: nothing, silently
             Case { "E", { "E:\\" } }, Case { "eC", { "e:\\", "C:\\", "C:\\WINDOWS\\" } },
             Case { "DQE", { "D:\\", "D:\\Data\\", "E:\\" } } }) {
        SCOPED_TRACE(c.drives);
        EXPECT_EQ(survey::list_monitored_folders(c.drives, "C:\\ORNEX\\"), c.expected);
    }
}

TEST(FolderWalker, AFolderGoneBeforeItsTurnIsPassedOver)
{
    testing_support::MachineFixture machine;
    machine.add_drive('d');
    for (auto folder : { "A/A1", "B/B1", "C" })
        machine.make_folder(folder);
    std::filesystem::create_directories(machine.drive_root('d') / "Data");
    // Before C:\A\ is expanded (the second pump), C:\B\ vanishes: its listing
    // fails when its turn comes, and the walk goes on. No folder is listed
    // ahead of its turn here.
    survey_tests::ScopedListingAhead none_ahead({ 4, 0, 0 });
    int pumps = 0;
    survey::WalkObservers observers;
    observers.pump = [&] {
        if (++pumps == 2)
            machine.remove("B");
    };
    EXPECT_EQ(survey::list_monitored_folders("CD", "C:\\ORNEX\\", observers),
        (survey::FolderList {
            "C:\\", "C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\WINDOWS\\", "C:\\A\\A1\\", "D:\\", "D:\\Data\\" }));
}

TEST(FolderWalker, StopsAtOnceWhenAsked)
{
    testing_support::MachineFixture machine;
    machine.make_folder("A/A1");
    bool stop = false;
    survey::WalkObservers observers;
    observers.pump = [&] { stop = true; };
    observers.stop = [&] { return stop; };
    survey::FolderList list;
    EXPECT_EQ(survey::folder_walker("C:\\", list, "C:\\ORNEX\\", observers), survey::WalkEnd::Stopped);
    EXPECT_EQ(list, (survey::FolderList { "C:\\", "C:\\A\\", "C:\\WINDOWS\\" }));
}

TEST(FolderWalker, OneListingServesTheFilesToo)
{
    testing_support::MachineFixture machine;
    machine.make_folder("A/Sub");
    machine.write("A/one.txt", "1");
    machine.write("A/.Two", "22");
    machine.write("top.bat", "333");
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    auto files_seen = [&](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
        std::vector<std::string> names;
        // Name and size go into one string, so ".Two" with two bytes becomes ".Two=2".
        for (auto const& file : files)
            names.push_back(file.name + "=" + std::to_string(file.size));
        seen.emplace_back(folder, names);
    };
    auto with_files = survey::list_monitored_folders("C", "C:\\ORNEX\\", { .files_seen = files_seen });
    // Asking for the files must not change which folders are listed, nor their order.
    EXPECT_EQ(with_files, survey::list_monitored_folders("C", "C:\\ORNEX\\"));
    // A folder without files is reported too, with an empty vector, and the reports come in the
    // order of the walk.
    decltype(seen) expected { { "C:\\", { "top.bat=3" } }, { "C:\\A\\", { ".Two=2", "one.txt=1" } },
        { "C:\\WINDOWS\\", {} }, { "C:\\A\\Sub\\", {} } };
    EXPECT_EQ(seen, expected);
}

TEST(FolderWalker, ListsEveryFolderHoweverMany)
{
    testing_support::MachineFixture machine;
    auto d = machine.add_drive('d');
    // A memory file system where one may be mounted, for speed; the disk otherwise.
    platform_tests::ScratchMount fast(d, "64m");
    // 1 + 190 + 190 * 173 = 33,061 folders on D, more than a 16-bit count holds.
    for (int i = 0; i < 190; ++i) {
        // Counting from 1000 keeps every number at four digits, so name order is number order and
        // the last folder on D is known to be T1189\S1172.
        auto top = d / ("T" + std::to_string(1000 + i));
        std::filesystem::create_directory(top);
        for (int j = 0; j < 173; ++j)
            std::filesystem::create_directory(top / ("S" + std::to_string(1000 + j)));
    }
    auto list = survey::list_monitored_folders("DC", "C:\\ORNEX\\");
    ASSERT_EQ(list.size(), 33061u + 2u); // and C:\ with C:\WINDOWS\ after them
    EXPECT_EQ(list.front(), "D:\\");
    EXPECT_EQ(list[33060], "D:\\T1189\\S1172\\");
    EXPECT_EQ(list[33061], "C:\\");
    // A set drops duplicates, so equal sizes prove that no folder was listed twice.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
}

TEST(FolderWalker, AFolderThatCannotBeReadIsPassedOverAndTheDriveWalkedOn)
{
    testing_support::MachineFixture machine;
    for (auto folder : { "A/A1", "B/B1", "C/C1" })
        machine.make_folder(folder);
    // This has to be in force before the walk starts, because threads take their capabilities from
    // the thread that creates them.
    survey_tests::WithoutPermissionOverride no_override;
    std::filesystem::permissions(machine.host("B"), std::filesystem::perms::none);
    std::vector<std::string> not_listed;
    survey::WalkObservers observers;
    observers.not_listed = [&](std::string const& folder, korvane::Error const& error) {
        not_listed.push_back(folder + " " + std::to_string(error.number));
    };
    auto list = survey::list_monitored_folders("C", "C:\\ORNEX\\", observers);
    // Access is given back before the skip or a failed check can leave the test.
    std::filesystem::permissions(machine.host("B"), std::filesystem::perms::owner_all);
    // No report means B was read after all; B1 would then be in the list and the checks below
    // could not hold.
    if (not_listed.empty())
        GTEST_SKIP() << "file permissions are not obeyed here";
    // B itself is listed, since its parent could be read; only B1 below it is missing.
    EXPECT_EQ(list,
        (survey::FolderList {
            "C:\\", "C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\WINDOWS\\", "C:\\A\\A1\\", "C:\\C\\C1\\" }));
    EXPECT_EQ(not_listed, (std::vector<std::string> { "C:\\B\\ 70" }));
}

// A drive mapped to a host folder that holds the machine's prefix (a home
// folder), with drive C's host folder beside the prefix: the walk of D
// enters neither, nor the install folder seen through them.
TEST(FolderWalker, LeavesOutTheMachinesOwnFolders)
{
    testing_support::MachineFixture fixture;
    namespace fs = std::filesystem;
    // D is mapped to home, so both the prefix and the host folder of C can be reached from D as
    // well.
    auto home = fixture.prefix() / "home";
    auto prefix = home / ".local" / "share" / "korvane";
    auto c_root = home / "c-drive";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(c_root / "ORNEX");
    fs::create_directories(c_root / "WINDOWS");
    fs::create_directories(home / "Documents" / "Letters");
    fs::create_directory_symlink(c_root, prefix / "dosdevices" / "c:");
    fs::create_directory_symlink(home, prefix / "dosdevices" / "d:");
    platform::set_machine(platform::Machine::load(prefix));
    auto list = survey::list_monitored_folders("DC", "C:\\ORNEX\\");
    // The machine is global to the process, so the fixture's own is put back as soon as the walk
    // is done.
    platform::set_machine(platform::Machine::load(fixture.prefix()));
    EXPECT_EQ(list,
        (survey::FolderList { "D:\\", "D:\\.local\\", "D:\\Documents\\", "D:\\.local\\share\\",
            "D:\\Documents\\Letters\\", "C:\\", "C:\\WINDOWS\\" }));
}
