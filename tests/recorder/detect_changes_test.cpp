/*
 * Each test sets up a machine, runs the whole comparison and checks what it leaves in C:\ORNEX\.
 * Usually one run stores Snapshot.dat, the disk is edited, and the next run compares against that
 * snapshot, adds a block to Report.dat and stores a new snapshot. A block is therefore headed with
 * the time of the snapshot it was compared against, not of its own run. The later tests damage the
 * snapshot, limit file growth or abandon the run.
 */
#include "platform/machine.h"
#include "tests/recorder/detection_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace detection_tests;

TEST(DetectChanges, TheFirstRunOnlyTakesTheSnapshot)
{
    // With no snapshot to compare against there is nothing to report, so Report.dat must not
    // appear at all.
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
    // These lines start with ~ and Z, as a turn-off line and a closing record do in the recorder's
    // own files; taken for either, they could yield records on an unchanged machine.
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
    // A and C give a new folder and its files, F and G a changed file with its old and new values,
    // and Y to Z enclose its changed lines. Sizes count the CRLFs: 9 + 2 + 5 + 2 = 18 bytes
    // before, then ten more for newapp.exe.
    EXPECT_EQ(f.report(),
        (Lines { kFirstStamp, "AC:\\NEWAPP\\", "CC:\\NEWAPP\\newapp.exe", "CC:\\NEWAPP\\ReadMe.txt",
            "FC:\\WINDOWS\\WIN.INI", "GSize: 18 => 28      Date: " + kDate + " => " + kLater, "YC:\\WINDOWS\\WIN.INI",
            "----Line----", "load=", "----changed to----", "load=newapp.exe", "ZC:\\WINDOWS\\WIN.INI" }));
    EXPECT_EQ(f.install_files(), kBetweenRuns);
}

TEST(DetectChanges, AnIncompleteSnapshotEndsTheBlockWhereItEnds)
{
    RecorderFixture f;
    f.write("DATA/a.txt", "1", kTime);
    f.write("DATA/b.txt", "2", kTime);
    run(f, 8);
    // Power was lost while the snapshot was written, in the middle of an entry.
    auto lines = f.snapshot();
    // An entry is three lines: path, size and date. Two past the path keeps the size and drops the
    // date.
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
    // The 09:00 run stored a whole snapshot that already has c.txt and lacks a.txt, so those two
    // changes never reach the report.
    run(f, 10);
    EXPECT_EQ(f.report().back(), "*03-27-2001 @ 09:00:00");
}

// A snapshot counts only once its folder list is complete. Otherwise the run acts as a first one:
// it replaces the file and writes no report.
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
    // A record such as CC:\NEWAPP\file1000.dll takes 25 bytes with its CRLF, so 300 of them need
    // 7,500 bytes.
    for (int i = 0; i < 300; ++i)
        f.write("NEWAPP/file" + std::to_string(1000 + i) + ".dll", "x", kTime);
    {
        // No file may grow beyond 4 KB: the block cannot be written whole.
        testing_support::FileSizeLimit limit(4096);
        run(f, 9);
    }
    EXPECT_EQ(f.machine.read("ORNEX/Report.dat"), previous);
    // The old snapshot must survive along with the old report: once replaced, it would make the
    // 300 files known and they would never be reported.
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
    // The second run must reach each of these pump counts. If it does not, the hook never acts,
    // pumps_when_abandoned stays -1 and the first check fails.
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
            // The hook closes the files and sets abandoned on f.state, so the comparison has to
            // run on that same object.
            recorder::detect_changes(f.state);
            EXPECT_EQ(f.backend->pumps, pumps_when_abandoned);
            EXPECT_EQ(f.machine.read("ORNEX/Snapshot.dat"), snapshot);
            EXPECT_EQ(f.machine.read("ORNEX/Report.dat"), previous);
            // The comparison with "" above cannot tell an empty report from an absent one; the
            // list of files can.
            EXPECT_EQ(f.install_files(), earlier_report ? kBetweenRuns : Lines { "Snapshot.dat" });
        }
}
