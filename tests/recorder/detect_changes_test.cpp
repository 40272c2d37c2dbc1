#include "recorder/detect_changes.h"

#include "platform/machine.h"
#include "tests/recorder/recorder_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"

#include <gtest/gtest.h>

#include <fstream>

using recorder_tests::RecorderFixture;
using testing_support::crlf;
using Lines = std::vector<std::string>;

namespace {

constexpr std::int64_t kTime = 985680000; // 03/27/2001 08:00:00 UTC
std::string const kDate = "03/27/2001 08:00:00 UTC";
std::string const kLater = "03/27/2001 09:00:00 UTC";
std::string const kFirstStamp = "*03-27-2001 @ 08:15:42";

// Runs the recorder's comparison as a new process would, at the given hour.
void run(RecorderFixture& f, int hour)
{
    f.at(hour);
    recorder::detect_changes(f.fresh_state());
}

// Replaces the size and date lines of a file entry in the snapshot.
testing::AssertionResult edit_entry(RecorderFixture& f, std::string const& path, std::string const& size,
                                    std::string const& date)
{
    auto lines = f.snapshot();
    auto it = std::find(lines.begin(), lines.end(), path);
    if (it == lines.end())
        return testing::AssertionFailure() << path << " is not in the snapshot";
    it[1] = size;
    it[2] = date;
    f.machine.write("ORNEX/Snapshot.dat", crlf(lines));
    return testing::AssertionSuccess();
}

// Files the install folder holds between runs.
Lines const kBetweenRuns { "Report.dat", "Snapshot.dat" };

} // namespace

TEST(DetectChanges, TheFirstRunOnlyTakesTheSnapshot)
{
    RecorderFixture f;
    f.write("DATA/a.txt", "1", kTime);
    // Work files of a run that was cut short go.
    f.machine.write("ORNEX/Report.wrk", "*03-26-2001 @ 08:00:00\r\nAC:\\HALF");
    f.machine.write("ORNEX/Records.tmp", "EC:\\x");
    run(f, 8);
    EXPECT_EQ(f.install_files(), Lines { "Snapshot.dat" });
    EXPECT_EQ(f.snapshot().front(), "03-27-2001 @ 08:00:00");
    EXPECT_EQ(f.snapshot().back(), "*END SYSTEM.INI*");
}

TEST(DetectChanges, AnUnchangedMachineAddsTheRunHeaderAlone)
{
    RecorderFixture f;
    f.write("DATA/a.txt", "1", kTime);
    f.write("WINDOWS/WIN.INI", "[windows]\r\n", kTime);
    f.write("autoexec.bat", "~not a turn-off\r\nZ\r\n", kTime);
    run(f, 8);
    auto first = f.snapshot();
    run(f, 9);
    EXPECT_EQ(f.report(), Lines { "*03-27-2001 @ 08:00:00" });
    run(f, 10);
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "*03-27-2001 @ 09:00:00" }));
    auto now = f.snapshot();
    EXPECT_EQ(now.front(), "03-27-2001 @ 10:00:00");
    EXPECT_EQ(Lines(now.begin() + 1, now.end()), Lines(first.begin() + 1, first.end()));
    EXPECT_EQ(f.install_files(), kBetweenRuns);
}

TEST(DetectChanges, TheRoadOfATypicalChange)
{
    RecorderFixture f;
    f.write("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n", kTime);
    f.write("WINDOWS/SYSTEM.INI", "[boot]\r\n", kTime);
    f.at(8, 15, 42);
    recorder::detect_changes(f.fresh_state());
    // A program is installed into C:\NEWAPP\ and changes WIN.INI.
    f.write("NEWAPP/newapp.exe", "program", kTime + 3600);
    f.write("NEWAPP/ReadMe.txt", "text", kTime + 3600);
    f.write("WINDOWS/WIN.INI", "[windows]\r\nload=newapp.exe\r\n", kTime + 3600);
    run(f, 9);
    EXPECT_EQ(f.report(), (Lines { kFirstStamp, "AC:\\NEWAPP\\", "CC:\\NEWAPP\\newapp.exe", "CC:\\NEWAPP\\ReadMe.txt",
                                   "FC:\\WINDOWS\\WIN.INI", "GSize: 18 => 28      Date: " + kDate + " => " + kLater,
                                   "YC:\\WINDOWS\\WIN.INI", "----Line----", "load=", "----changed to----", "load=newapp.exe",
                                   "ZC:\\WINDOWS\\WIN.INI" }));
    EXPECT_EQ(f.install_files(), kBetweenRuns);
}

TEST(DetectChanges, ARenamedFolderIsAddedAndRemoved)
{
    RecorderFixture f;
    f.write("OLD/f.txt", "1", kTime);
    run(f, 8);
    std::filesystem::rename(f.machine.host("OLD"), f.machine.host("NEU"));
    run(f, 9);
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "AC:\\NEU\\", "BC:\\OLD\\", "CC:\\NEU\\f.txt", "EC:\\OLD\\f.txt" }));
}

TEST(DetectChanges, AFolderMissingFromTheWalkIsRemovedOnlyWhenItIsGone)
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

TEST(DetectChanges, RecordsStandInTheirOrder)
{
    RecorderFixture f;
    f.write("DATA/a.txt", "1", kTime);
    f.write("DATA/b.txt", "2", kTime);
    f.write("DATA/d.txt", "3", kTime);
    run(f, 8);
    f.write("DATA/a.txt", "11", kTime + 3600);
    f.machine.remove("DATA/b.txt");
    f.write("DATA/c.txt", "new", kTime);
    f.write("z.txt", "new", kTime);
    f.machine.remove("DATA/d.txt");
    run(f, 9);
    // Every "D" before the "E" and "F" records, which follow the snapshot's order.
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "DC:\\z.txt", "DC:\\DATA\\c.txt", "FC:\\DATA\\a.txt",
                                   "GSize: 1 => 2      Date: " + kDate + " => " + kLater, "EC:\\DATA\\b.txt",
                                   "EC:\\DATA\\d.txt" }));
    EXPECT_EQ(f.install_files(), kBetweenRuns);
}

TEST(DetectChanges, IgnoredTemporaryFilesAndFolders)
{
    RecorderFixture f;
    f.settings.ignore_temp_files = true;
    f.write("DATA/a.txt", "1", kTime);
    f.write("WINDOWS/TEMP/old.txt", "1", kTime);
    run(f, 8);
    f.write("WINDOWS/TEMP/new.txt", "1", kTime);
    f.write("WINDOWS/TEMP/SUB/x.txt", "1", kTime);
    f.write("WINDOWS/TEMP/old.txt", "22", kTime + 3600);
    f.write("DATA/x.tmp", "1", kTime);
    f.write("NEWAPP/setup.tmp", "1", kTime);
    run(f, 9);
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "AC:\\NEWAPP\\", "CC:\\NEWAPP\\setup.tmp" }));
}

TEST(DetectChanges, SizeAndDateChangesFollowTheFlags)
{
    struct Case {
        char const* name;
        bool date_flag, size_flag;
        std::string old_size, old_date;   // as the snapshot holds them ("" = as written)
        std::string new_bytes;
        std::int64_t new_time;
        Lines records;
    };
    std::string const g = "GSize: 3 => ";
    for (auto const& c : {
             Case { "size alone with both flags", true, true, "", "", "12345", kTime, {} },
             Case { "date with both flags", true, true, "", "", "abc", kTime + 3600,
                    { "FC:\\a.txt", g + "3      Date: " + kDate + " => " + kLater } },
             Case { "size with the size flag", false, true, "", "", "12345", kTime,
                    { "FC:\\a.txt", g + "5      Date: " + kDate + " => " + kDate } },
             Case { "date with the size flag", false, true, "", "", "abc", kTime + 3600, {} },
             Case { "old date unknown, date flag", true, false, "", "-1", "12345", kTime + 3600, {} },
             Case { "old date unknown, size flag", false, true, "", "-1", "12345", kTime,
                    { "FC:\\a.txt", g + "5      Date: -1 => " + kDate } },
             Case { "old size unknown, size flag", false, true, "-1", "", "12345", kTime, {} },
             Case { "old size unknown, date flag", true, false, "-1", "", "12345", kTime + 3600,
                    { "FC:\\a.txt", "GSize:-1 => 5      Date: " + kDate + " => " + kLater } },
         }) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        f.settings.report_date_changes = c.date_flag;
        f.settings.report_size_changes = c.size_flag;
        f.settings.report_internet_activity = false;
        f.write("a.txt", "abc", kTime);
        run(f, 8);
        if (!c.old_size.empty() || !c.old_date.empty()) {
            ASSERT_TRUE(edit_entry(f, "C:\\a.txt", c.old_size.empty() ? "3" : c.old_size,
                                   c.old_date.empty() ? kDate : c.old_date));
        }
        f.write("a.txt", c.new_bytes, c.new_time);
        run(f, 9);
        Lines expected { "*03-27-2001 @ 08:00:00" };
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(f.report(), expected);
    }
}

TEST(DetectChanges, InternetFilesWithoutTheFileItems)
{
    RecorderFixture f;
    f.settings = recorder_tests::every_item_on();
    f.settings.report_files_added = f.settings.report_size_changes = f.settings.report_date_changes = false;
    f.write("WINDOWS/Temporary Internet Files/page.htm", "abc", kTime);
    f.write("DATA/a.txt", "abc", kTime);
    run(f, 8);
    f.write("WINDOWS/Temporary Internet Files/page.htm", "abcd", kTime);
    f.write("WINDOWS/Temporary Internet Files/new.gif", "1", kTime);
    f.write("DATA/a.txt", "abcd", kTime + 3600);
    f.write("DATA/b.txt", "1", kTime);
    f.write("NEW/Temporary Internet Files/x.gif", "1", kTime);
    f.write("NEW/y.txt", "1", kTime);
    run(f, 9);
    EXPECT_EQ(f.report(),
              (Lines { "*03-27-2001 @ 08:00:00", "AC:\\NEW\\", "AC:\\NEW\\Temporary Internet Files\\",
                       "CC:\\NEW\\Temporary Internet Files\\x.gif", "DC:\\WINDOWS\\Temporary Internet Files\\new.gif",
                       "FC:\\WINDOWS\\Temporary Internet Files\\page.htm", "GSize: 3 => 4      Date: " + kDate + " => " + kDate }));
}

TEST(DetectChanges, AnEmptyFolderListOnEitherSideHidesTheFolderChanges)
{
    RecorderFixture f;
    f.settings.monitored_drives = "";
    run(f, 8);
    f.settings.monitored_drives = "C";
    f.write("DATA/a.txt", "1", kTime);
    run(f, 9);
    EXPECT_EQ(f.report(), Lines { "*03-27-2001 @ 08:00:00" });
}

TEST(DetectChanges, TurnOffLinesFollowTheConfigurationCopies)
{
    RecorderFixture f;
    f.write("autoexec.bat", "~not a turn-off\r\n*END SYSTEM.INI*?\r\n", kTime);
    run(f, 8);
    auto snapshot = f.machine.read("ORNEX/Snapshot.dat");
    f.machine.write("ORNEX/Snapshot.dat",
                    snapshot + crlf({ "~03-27-2001 @ 12:00:00 - Closed illegally.", "stray", "~03-27-2001 @ 18:00:00" }));
    run(f, 9);
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "~03-27-2001 @ 12:00:00 - Closed illegally.",
                                   "~03-27-2001 @ 18:00:00" }));
}

TEST(DetectChanges, AnIncompleteSnapshotEndsTheBlockWhereItEnds)
{
    RecorderFixture f;
    f.write("DATA/a.txt", "1", kTime);
    f.write("DATA/b.txt", "2", kTime);
    run(f, 8);
    // Power was lost while the snapshot was written, in the middle of an entry.
    auto lines = f.snapshot();
    auto cut = std::find(lines.begin(), lines.end(), "C:\\DATA\\b.txt") + 2;
    f.machine.write("ORNEX/Snapshot.dat", crlf(Lines(lines.begin(), cut)));
    f.write("new.txt", "1", kTime);
    f.write("DATA/c.txt", "1", kTime);
    f.machine.remove("DATA/a.txt");
    run(f, 9);
    // The root's section was read whole; the one of C:\DATA\ was not.
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "DC:\\new.txt" }));
    EXPECT_EQ(f.install_files(), kBetweenRuns);
    EXPECT_EQ(f.snapshot().back(), "*END SYSTEM.INI*");
    run(f, 10);
    EXPECT_EQ(f.report().back(), "*03-27-2001 @ 09:00:00");
}

TEST(DetectChanges, AFileWithoutItsFolderListEndIsNoSnapshot)
{
    struct Case {
        char const* name;
        std::string bytes;
    };
    for (auto const& c : { Case { "a turn-off line alone", crlf({ "~03-26-2001 @ 18:00:00" }) },
                           Case { "cut in the folder list", crlf({ "03-26-2001 @ 08:00:00", "C:\\", "C:\\DA" }) },
                           Case { "empty", "" } }) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        f.write("DATA/a.txt", "1", kTime);
        f.machine.write("ORNEX/Snapshot.dat", c.bytes);
        run(f, 9);
        EXPECT_EQ(f.install_files(), Lines { "Snapshot.dat" });
        EXPECT_EQ(f.snapshot().front(), "03-27-2001 @ 09:00:00");
        EXPECT_EQ(f.snapshot().back(), "*END SYSTEM.INI*");
    }
}

TEST(DetectChanges, AFullDiskLeavesTheReportAsItWas)
{
    RecorderFixture f;
    run(f, 8);
    std::string const previous = crlf({ "*03-26-2001 @ 08:00:00", "AC:\\EARLIER\\" });
    f.machine.write("ORNEX/Report.dat", previous);
    auto snapshot = f.machine.read("ORNEX/Snapshot.dat");
    for (int i = 0; i < 300; ++i)
        f.write("NEWAPP/file" + std::to_string(1000 + i) + ".dll", "x", kTime);
    {
        // No file may grow beyond 4 KB: the block cannot be written whole.
        testing_support::FileSizeLimit limit(4096);
        run(f, 9);
    }
    EXPECT_EQ(f.machine.read("ORNEX/Report.dat"), previous);
    EXPECT_EQ(f.machine.read("ORNEX/Snapshot.dat"), snapshot);
    EXPECT_EQ(f.install_files(), (Lines { "Error.log", "Report.dat", "Snapshot.dat" }));
    auto log = f.lines("ORNEX/Error.log");
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[0].find("C:\\ORNEX\\Report.dat"), std::string::npos);
    EXPECT_EQ(log[1], "03-27-2001 @ 09:00:00");
    // With room again, the next run reports the same changes under the same header.
    run(f, 10);
    auto report = f.report();
    ASSERT_EQ(report.size(), 2u + 1 + 1 + 300);
    EXPECT_EQ(report[2], "*03-27-2001 @ 08:00:00");
    EXPECT_EQ(report[3], "AC:\\NEWAPP\\");
    EXPECT_EQ(report.back(), "CC:\\NEWAPP\\file1299.dll");
}

TEST(DetectChanges, StopsAtOnceWhenTheGuardAbandonsTheRun)
{
    for (int at_pump : { 1, 3, 6, 12, 14 })
    for (bool earlier_report : { true, false }) {
        SCOPED_TRACE(at_pump);
        SCOPED_TRACE(earlier_report);
        RecorderFixture f;
        f.write("DATA/a.txt", "1", kTime);
        run(f, 8);
        auto snapshot = f.machine.read("ORNEX/Snapshot.dat");
        // Without an earlier report there is no backup to put back: the first
        // block must never show before it is whole.
        std::string const previous = earlier_report ? crlf({ "*03-26-2001 @ 08:00:00" }) : "";
        if (earlier_report)
            f.machine.write("ORNEX/Report.dat", previous);
        f.write("DATA/b.txt", "1", kTime);
        int pumps_when_abandoned = -1;
        f.backend->pumps = 0;
        f.backend->on_pump = [&] {
            if (f.backend->pumps != at_pump)
                return;
            // What the guard does on Yes while the report is written.
            f.state.close_all_files();
            f.machine.remove("ORNEX/cr.txt");
            if (f.machine.exists("ORNEX/Report.tmp"))
                std::filesystem::rename(f.machine.host("ORNEX/Report.tmp"), f.machine.host("ORNEX/Report.dat"));
            f.state.abandoned = true;
            pumps_when_abandoned = f.backend->pumps;
        };
        f.at(9);
        f.fresh_state();
        recorder::detect_changes(f.state);
        EXPECT_EQ(f.backend->pumps, pumps_when_abandoned);
        EXPECT_EQ(f.machine.read("ORNEX/Snapshot.dat"), snapshot);
        EXPECT_EQ(f.machine.read("ORNEX/Report.dat"), previous);
        EXPECT_EQ(f.install_files(), earlier_report ? kBetweenRuns : Lines { "Snapshot.dat" });
    }
}

// A configuration file that exists but cannot be read keeps its stored copy in
// the new snapshot (and the failure is logged), so that once it can be read
// again it is compared with what it was, not reported as wholly new.
TEST(DetectChanges, AnUnreadableConfigurationFileKeepsItsStoredCopy)
{
    RecorderFixture f;
    f.write("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n", kTime);
    run(f, 8);
    std::filesystem::permissions(f.machine.host("WINDOWS/WIN.INI"), std::filesystem::perms::none);
    {
        testing_support::OrdinaryUser user(f.machine.prefix());
        SKIP_UNLESS_ORDINARY(user);
        run(f, 9);
    }
    auto snapshot = f.snapshot();
    auto end = std::find(snapshot.begin(), snapshot.end(), "*END WIN.INI*");
    ASSERT_NE(end, snapshot.end());
    EXPECT_EQ(Lines(end - 3, end), (Lines { "*END CONFIG.SYS*", "[windows]", "load=" }));
    EXPECT_EQ(f.report(), Lines { "*03-27-2001 @ 08:00:00" });
    auto log = f.lines("ORNEX/Error.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Permission denied: C:\\WINDOWS\\WIN.INI");

    std::filesystem::permissions(f.machine.host("WINDOWS/WIN.INI"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    run(f, 10);
    EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "*03-27-2001 @ 09:00:00" }));
}

// A monitored drive that is gone at a run: its whole tree is reported removed,
// folders ("B") as well as files ("E"), whether its mapping is gone (no such
// drive) or its mapping points at a folder that is gone (the drive cannot be
// opened, logged once).
TEST(DetectChanges, AVanishedDriveIsReportedRemovedWhole)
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
        EXPECT_EQ(f.report(), (Lines { "*03-27-2001 @ 08:00:00", "BD:\\", "BD:\\A\\", "BD:\\A\\B\\", "ED:\\y.txt",
                                       "ED:\\A\\B\\x.txt" }));
        auto log = f.lines("ORNEX/Error.log");
        EXPECT_EQ(log.size(), c.mapping_kept ? 2u : 0u) << f.machine.read("ORNEX/Error.log");
        if (c.mapping_kept && !log.empty()) {
            EXPECT_EQ(log[0].substr(0, 14), "Disk not ready");
        }
    }
}
