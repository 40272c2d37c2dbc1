/*
 * Checks the folder list built for the monitored drives. Drives are walked one after another into
 * one list, each breadth first: a folder is added when its parent is listed, and its own
 * subfolders follow when its turn comes. The pump hook lets a test act in the middle of a walk, to
 * remove a folder or ask for a stop.
 */
#include "survey/folder_walker.h"

#include "tests/platform/scratch_mount.h"
#include "tests/recorder/listing_ahead.h"
#include "tests/recorder/recorder_fixture.h"

#include <gtest/gtest.h>

using recorder::FolderList;
using recorder::list_monitored_folders;
using recorder_tests::RecorderFixture;

TEST(FolderWalker, ListsBreadthFirstInNameOrderWithoutTheInstallFolder)
{
    RecorderFixture f;
    for (auto folder : { "b/B1", "A/a1", "A/A2", "ORNEX/Inside", "WINDOWS/SYSTEM", ".hidden" })
        f.machine.make_folder(folder);
    f.machine.write("A/file.txt", "not a folder");
    // The install folder is left out in whatever letter case either side spells it.
    EXPECT_EQ(list_monitored_folders("C", "c:\\ornex\\"),
              (FolderList { "C:\\", "C:\\.hidden\\", "C:\\A\\", "C:\\b\\", "C:\\WINDOWS\\", "C:\\A\\a1\\", "C:\\A\\A2\\",
                            "C:\\b\\B1\\", "C:\\WINDOWS\\SYSTEM\\" }));
}

TEST(FolderWalker, WalksTheMonitoredDrivesInTheirOrder)
{
    RecorderFixture f;
    f.machine.add_drive('e');
    f.machine.add_drive('d');
    std::filesystem::create_directories(f.machine.drive_root('d') / "Data");
    struct Case {
        char const* drives;
        FolderList expected;
    };
    for (auto const& c : { Case { "", {} },
                           Case { "Q", {} }, // no such drive: nothing, silently
                           Case { "E", { "E:\\" } },
                           Case { "eC", { "e:\\", "C:\\", "C:\\WINDOWS\\" } },
                           Case { "DQE", { "D:\\", "D:\\Data\\", "E:\\" } } }) {
        SCOPED_TRACE(c.drives);
        EXPECT_EQ(list_monitored_folders(c.drives, "C:\\ORNEX\\"), c.expected);
    }
}

TEST(FolderWalker, AFolderThatCannotBeOpenedEndsTheWalkOfItsDrive)
{
    RecorderFixture f;
    f.machine.add_drive('d');
    for (auto folder : { "A/A1", "B/B1", "C" })
        f.machine.make_folder(folder);
    std::filesystem::create_directories(f.machine.drive_root('d') / "Data");
    // Before C:\A\ is expanded (the second pump), C:\B\ vanishes: its listing
    // fails when its turn comes. No folder is listed ahead of its turn here.
    recorder_tests::ScopedListingAhead none_ahead({ 4, 0, 0 });
    f.backend->on_pump = [&] {
        if (f.backend->pumps == 2)
            f.machine.remove("B");
    };
    EXPECT_EQ(list_monitored_folders("CD", "C:\\ORNEX\\"),
              (FolderList { "C:\\", "C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\WINDOWS\\", "C:\\A\\A1\\", "D:\\", "D:\\Data\\" }));
}

TEST(FolderWalker, StopsAtOnceWhenAsked)
{
    RecorderFixture f;
    f.machine.make_folder("A/A1");
    bool stop = false;
    f.backend->on_pump = [&] { stop = true; };
    FolderList list;
    EXPECT_EQ(recorder::folder_walker("C:\\", list, "C:\\ORNEX\\", [&] { return stop; }), recorder::WalkEnd::Stopped);
    EXPECT_EQ(list, (FolderList { "C:\\", "C:\\A\\", "C:\\WINDOWS\\" }));
}

TEST(FolderWalker, OneListingServesTheFilesToo)
{
    RecorderFixture f;
    f.machine.make_folder("A/Sub");
    f.machine.write("A/one.txt", "1");
    f.machine.write("A/.Two", "22");
    f.machine.write("top.bat", "333");
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    auto files_seen = [&](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
        std::vector<std::string> names;
        for (auto const& file : files)
            names.push_back(file.name + "=" + std::to_string(file.size));
        seen.emplace_back(folder, names);
    };
    // The callback gets each listed folder once, in list order, with an empty vector where there
    // are no files.
    auto with_files = list_monitored_folders("C", "C:\\ORNEX\\", {}, files_seen);
    EXPECT_EQ(with_files, list_monitored_folders("C", "C:\\ORNEX\\"));
    decltype(seen) expected { { "C:\\", { "top.bat=3" } },
                              { "C:\\A\\", { ".Two=2", "one.txt=1" } },
                              { "C:\\WINDOWS\\", {} },
                              { "C:\\A\\Sub\\", {} } };
    EXPECT_EQ(seen, expected);
}

TEST(FolderWalker, TheListEndsAtItsLimitAndLaterDrivesAddNothing)
{
    RecorderFixture f;
    // The mount must precede the folders, since mounting hides whatever the directory already
    // held.
    auto d = f.machine.add_drive('d');
    // A memory file system where one may be mounted, for speed; the disk otherwise.
    platform_tests::ScratchMount fast(d, "64m");
    // 1 + 190 + 190 * 173 = 33,061 folders on D, more than the list can hold.
    for (int i = 0; i < 190; ++i) {
        auto top = d / ("T" + std::to_string(1000 + i));
        std::filesystem::create_directory(top);
        for (int j = 0; j < 173; ++j)
            std::filesystem::create_directory(top / ("S" + std::to_string(1000 + j)));
    }
    auto list = list_monitored_folders("DC", "C:\\ORNEX\\");
    ASSERT_EQ(list.size(), recorder::kFolderLimit);
    EXPECT_EQ(list.front(), "D:\\");
    // Ahead of the subfolders of T1188 stand 1 + 190 + 188 * 173 = 32,715 folders. S1000 to S1051
    // add 52, which gives the limit of 32,767.
    EXPECT_EQ(list.back(), "D:\\T1188\\S1051\\");
    EXPECT_EQ(std::count(list.begin(), list.end(), "C:\\"), 0);
}
