#include "platform/machine.h"
#include "tests/recorder/detection_fixture.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace detection_tests;

TEST(FolderPass, ARenamedFolderIsAddedAndRemoved)
{
    RecorderFixture f;
    f.write("OLD/f.txt", "1", kTime);
    run(f, 8);
    std::filesystem::rename(f.machine.host("OLD"), f.machine.host("NEU"));
    run(f, 9);
    EXPECT_EQ(f.report(),
        (Lines { "*03-27-2001 @ 08:00:00", "AC:\\NEU\\", "BC:\\OLD\\", "CC:\\NEU\\f.txt", "EC:\\OLD\\f.txt" }));
}

TEST(FolderPass, AFolderMissingFromTheWalkIsRemovedOnlyWhenItIsGone)
{
    for (bool gone : { false, true }) {
        SCOPED_TRACE(gone);
        RecorderFixture f;
        auto d = f.machine.add_drive('d');
        std::filesystem::create_directories(d / "Data");
        std::ofstream(d / "Data" / "x.txt") << "x";
        f.settings.monitored_drives = "CD";
        run(f, 8);
        // Drive D is no longer walked; its folders are still there unless removed.
        f.settings.monitored_drives = "C";
        if (gone)
            std::filesystem::remove_all(d / "Data");
        run(f, 9);
        Lines expected { "*03-27-2001 @ 08:00:00" };
        if (gone)
            expected.insert(expected.end(), { "BD:\\Data\\", "ED:\\Data\\x.txt" });
        EXPECT_EQ(f.report(), expected);
    }
}

TEST(FolderPass, AnEmptyFolderListOnEitherSideHidesTheFolderChanges)
{
    RecorderFixture f;
    f.settings.monitored_drives = "";
    run(f, 8);
    f.settings.monitored_drives = "C";
    f.write("DATA/a.txt", "1", kTime);
    run(f, 9);
    EXPECT_EQ(f.report(), Lines { "*03-27-2001 @ 08:00:00" });
}

// A monitored drive that is gone at a run: its whole tree is reported removed,
// folders ("B") as well as files ("E"), whether its mapping is gone (no such
// drive) or its mapping points at a folder that is gone (the drive cannot be
// opened, logged once).
TEST(FolderPass, AVanishedDriveIsReportedRemovedWhole)
{
    struct Case {
        char const* name;
        bool mapping_kept;
    };
    for (auto const& c : { Case { "its folder removed", true }, Case { "its mapping removed", false } }) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        f.settings.monitored_drives = "CD";
        auto root = f.machine.add_drive('d');
        std::filesystem::create_directories(root / "A" / "B");
        std::ofstream(root / "y.txt") << "y";
        std::ofstream(root / "A" / "B" / "x.txt") << "x";
        run(f, 8);
        if (c.mapping_kept)
            std::filesystem::remove_all(root);
        else
            std::filesystem::remove(f.machine.prefix() / "dosdevices" / "d:");
        // A new process finds the machine afresh.
        platform::set_machine(platform::Machine::load(f.machine.prefix()));
        run(f, 9);
        EXPECT_EQ(f.report(),
            (Lines { "*03-27-2001 @ 08:00:00", "BD:\\", "BD:\\A\\", "BD:\\A\\B\\", "ED:\\y.txt", "ED:\\A\\B\\x.txt" }));
        auto log = f.lines("ORNEX/Error.log");
        EXPECT_EQ(log.size(), c.mapping_kept ? 2u : 0u) << f.machine.read("ORNEX/Error.log");
        if (c.mapping_kept && !log.empty()) {
            EXPECT_EQ(log[0].substr(0, 14), "Disk not ready");
        }
    }
}
