// The comparison behind the live report, in process on a test machine: a
// snapshot of the machine is taken, the disks are changed, and the lists show
// what the live report finds, where its rules differ from the recorder's.

#include "viewer/reports/live_comparison.h"

#include "tests/support/machine_fixture.h"
#include "tests/viewer/live_snapshot_builder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using testing_support::MachineFixture;
using Lines = std::vector<std::string>;

// Lays a snapshot on a test machine, changes the disks and checks the lists that
// compare_since_start returns. What is written before the snapshot counts as old and what is
// written after it as new, so the order of the steps in a test carries its meaning. The fixture
// holds the sources and the progress callbacks, and the callbacks store what they are told in
// members that the tests read afterwards. Tests with a table of cases change the settings, the
// snapshot or the disks between comparisons and use the same fixture throughout.
std::string const kCache = "C:\\WINDOWS\\Temporary Internet Files\\";

// googletest builds a new object for each test, so the machine, the settings and the collected
// messages start afresh; within one test they add up from one compare() to the next.
class LiveComparisonTest : public testing::Test {
protected:
    LiveComparisonTest()
    {
        auto& s = m_sources.settings;
        // Every report item starts switched on, so a test only turns off what it is about.
        s.report_dirs_added = s.report_dirs_removed = s.report_files_added = s.report_files_removed = true;
        s.report_size_changes = s.report_date_changes = s.report_config_changes = s.report_internet_activity = true;
        // With this set, .tmp files and the contents of WINDOWS\TEMP stay out of the expected
        // lists below.
        s.ignore_temp_files = true;
        // The tests write the file as Snapshot.dat, so it is found here only because paths are
        // matched without regard to letter case.
        m_sources.snapshot_path = "C:\\ORNEX\\snapshot.dat";
        m_sources.install_folder = "C:\\ORNEX\\";
        m_sources.windows_folder = "C:\\WINDOWS\\";

        // The callbacks capture this and are held by a member of the same object, so they cannot
        // outlive the vectors they fill.
        m_progress.set_current_activity = [this](std::string const& text) { activities.push_back(text); };
        m_progress.set_doing_what = [this](std::string const& text) { doing_what.push_back(text); };
        // Letters are appended, so a drive reported twice would read "dd" and fail a comparison
        // with "d".
        m_progress.drive_unreadable = [this](char letter) { unreadable_drives += letter; };
        m_progress.error = [this](korvane::Error const& error) { errors.push_back(error.description); };
        m_progress.snapshot_incomplete = [this] { ++incomplete; };
    }

    // Reads m_sources anew on each call, so settings changed between two calls take effect in the
    // second.
    viewer::ChangeLists compare() { return viewer::compare_since_start(m_sources, m_progress); }

    // Keeps the order of the list, so tests that use it also fix the order in which changed files
    // are reported.
    Lines changed_paths(viewer::ChangeLists const& lists)
    {
        Lines paths;
        for (auto const& file : lists.changed_files)
            paths.push_back(file.path);
        return paths;
    }

    MachineFixture m_machine;
    viewer::LiveSources m_sources;
    viewer::LiveProgress m_progress;
    Lines activities, doing_what, errors;
    std::string unreadable_drives;
    // A count rather than a flag, so that a second report of the same broken snapshot would show.
    int incomplete = 0;
};

TEST_F(LiveComparisonTest, NothingChangedSinceTheSnapshot)
{
    m_machine.write("DATA/a.txt", "aaa");
    m_machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
    live_tests::take_snapshot(m_machine);
    auto lists = compare();
    EXPECT_TRUE(lists.new_folders.empty() && lists.deleted_folders.empty() && lists.new_files.empty());
    EXPECT_TRUE(lists.deleted_files.empty() && lists.changed_files.empty() && lists.internet_files.empty());
    // Each configuration entry must hold a diff, also for files this test does not write; having
    // nothing to report is an unchanged diff, not a missing one.
    for (auto const& entry : lists.config_changes) {
        ASSERT_TRUE(entry.diff.has_value());
        EXPECT_FALSE(entry.changed());
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(incomplete, 0);
}

TEST_F(LiveComparisonTest, FoldersAddedAndRemovedWithTheirFiles)
{
    m_machine.write("OLD/kept.txt", "x");
    m_machine.write("GONE/file.txt", "x");
    // Both of these folders are in the snapshot and are removed later, yet neither may appear
    // among the deleted folders.
    m_machine.make_folder("WINDOWS/TEMP/OLDTEMP");
    m_machine.make_folder("WINDOWS/Temporary Internet Files/OLDCACHE");
    live_tests::take_snapshot(m_machine);

    m_machine.remove("GONE");
    m_machine.remove("WINDOWS/TEMP/OLDTEMP");
    m_machine.remove("WINDOWS/Temporary Internet Files/OLDCACHE");
    m_machine.write("NEW/a.txt", "a");
    // Left out of new_files because ignore_temp_files is on, although its folder is new.
    m_machine.write("NEW/b.tmp", "b");
    m_machine.write("NEW/Temporary Internet Files/page.htm", "p");
    m_machine.make_folder("WINDOWS/TEMP/NEWTEMP");
    // With the folder flags off the folder lists are still filled.
    m_sources.settings.report_dirs_added = m_sources.settings.report_dirs_removed = false;

    auto lists = compare();
    // NEWTEMP was also made after the snapshot but is not listed, since folders under WINDOWS\TEMP
    // do not count as new. An Internet folder does count when it is new.
    EXPECT_EQ(lists.new_folders, (Lines { "C:\\NEW\\", "C:\\NEW\\Temporary Internet Files\\" }));
    // Internet folders and temporary folders are never listed as removed.
    EXPECT_EQ(lists.deleted_folders, (Lines { "C:\\GONE\\" }));
    // Files of new folders: temporary files left out, Internet files apart, the others marked "* ".
    EXPECT_EQ(lists.new_files, (Lines { "* C:\\NEW\\a.txt" }));
    // Internet files carry no "* " mark, even when their folder is new.
    EXPECT_EQ(lists.internet_files, (Lines { "C:\\NEW\\Temporary Internet Files\\page.htm" }));
    EXPECT_EQ(lists.deleted_files, (Lines { "C:\\GONE\\file.txt" }));
}

TEST_F(LiveComparisonTest, NewFilesInOldFolders)
{
    m_machine.write("DATA/old.txt", "x");
    m_machine.make_folder("WINDOWS/Temporary Internet Files");
    m_machine.make_folder("WINDOWS/TEMP");
    live_tests::take_snapshot(m_machine);

    // Of these eight names only new.txt and pic.gif may be reported. The swap file, the viewer's
    // shortcut, the .tmp file, the file in WINDOWS\TEMP and the two .DAT files in WINDOWS must all
    // be passed over.
    for (auto name : { "DATA/new.txt", "DATA/x.swp", "DATA/Korvane.lnk", "DATA/y.tmp", "WINDOWS/TEMP/t.txt",
             "WINDOWS/SYSTEM.DAT", "WINDOWS/USER.DAT", "WINDOWS/Temporary Internet Files/pic.gif" })
        m_machine.write(name, "n");
    struct Case {
        char const* name;
        bool files_added;
        bool internet;
        Lines new_files;
        Lines internet_files;
    };
    // pic.gif is never moved to new_files: with Internet activity off it is dropped altogether.
    Case const cases[] = {
        { "every flag", true, true, { "C:\\DATA\\new.txt" }, { kCache + "pic.gif" } },
        { "no Internet activity", true, false, { "C:\\DATA\\new.txt" }, {} },
        // Unlike the recorder, Internet files alone are not looked for.
        { "no new files", false, true, {}, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_sources.settings.report_files_added = c.files_added;
        m_sources.settings.report_internet_activity = c.internet;
        auto lists = compare();
        EXPECT_EQ(lists.new_files, c.new_files);
        EXPECT_EQ(lists.internet_files, c.internet_files);
    }
}

TEST_F(LiveComparisonTest, ChangedFilesBySizeOrDate)
{
    // All five files start with 4 bytes and the same time, 100 seconds into 2020, so each later
    // difference is one the test made.
    for (auto name : { "DATA/size.txt", "DATA/date.txt", "DATA/both.txt", "DATA/same.txt", "DATA/Korvane.lnk" }) {
        m_machine.write(name, "1234");
        live_tests::set_mtime(m_machine, name, 100);
    }
    live_tests::take_snapshot(m_machine);
    m_machine.write("DATA/size.txt", "123456");
    // Writing the file has moved its time to now. Setting it back to 100 leaves the size as the
    // only difference.
    live_tests::set_mtime(m_machine, "DATA/size.txt", 100);
    live_tests::set_mtime(m_machine, "DATA/date.txt", 200);
    m_machine.write("DATA/both.txt", "12");
    live_tests::set_mtime(m_machine, "DATA/both.txt", 300);
    // This changes both size and date, yet no case lists it: the viewer's own shortcut is ignored
    // among changed files as it is among new ones.
    m_machine.write("DATA/Korvane.lnk", "C:\\ORNEX\\ORNEX.exe");

    struct Case {
        char const* name;
        bool sizes;
        bool dates;
        Lines changed;
    };
    // size.txt drops out of the last case because its date was put back, and date.txt out of the
    // second because it still has 4 bytes.
    Case const cases[] = {
        // A size change counts with the date flag set too, unlike the recorder.
        { "sizes and dates", true, true, { "C:\\DATA\\both.txt", "C:\\DATA\\date.txt", "C:\\DATA\\size.txt" } },
        { "sizes only", true, false, { "C:\\DATA\\both.txt", "C:\\DATA\\size.txt" } },
        { "dates only", false, true, { "C:\\DATA\\both.txt", "C:\\DATA\\date.txt" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_sources.settings.report_size_changes = c.sizes;
        m_sources.settings.report_date_changes = c.dates;
        EXPECT_EQ(changed_paths(compare()), c.changed);
    }

    // The loop ends with sizes off, so both flags are set again before the details are read.
    m_sources.settings.report_size_changes = m_sources.settings.report_date_changes = true;
    auto lists = compare();
    ASSERT_EQ(lists.changed_files.size(), 3u);
    // The list runs both.txt, date.txt, size.txt, so index 2 is size.txt. Its date is given
    // although it did not change: 100 seconds after midnight is 00:01:40 on both sides. For
    // both.txt at index 0, 300 seconds give 00:05:00.
    EXPECT_EQ(
        lists.changed_files[2].details, "Size: 4 => 6      Date: 01/01/2020 00:01:40 UTC => 01/01/2020 00:01:40 UTC");
    EXPECT_EQ(
        lists.changed_files[0].details, "Size: 4 => 2      Date: 01/01/2020 00:01:40 UTC => 01/01/2020 00:05:00 UTC");
}

TEST_F(LiveComparisonTest, OldValuesThatWereNotReadAreNoChange)
{
    m_machine.write("DATA/nosize.txt", "1");
    m_machine.write("DATA/nodate.txt", "1");
    auto lines = live_tests::snapshot_lines("C");
    // A file takes three lines, path, size and date, so the size is at i + 1 and the date at i +
    // 2; the bound keeps both inside the vector.
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i] == "C:\\DATA\\nosize.txt")
            lines[i + 1] = "-1";
        if (lines[i] == "C:\\DATA\\nodate.txt")
            lines[i + 2] = "-1";
    }
    m_machine.write("ORNEX/Snapshot.dat", crlf(lines));
    m_machine.write("DATA/nosize.txt", "1234");
    m_machine.write("DATA/nodate.txt", "1234");
    // nodate.txt really grew from 1 to 4 bytes with size reporting on, and still must not be
    // listed. One unread value, size or date, is enough to leave the file out.
    EXPECT_TRUE(compare().changed_files.empty());
}

TEST_F(LiveComparisonTest, RemovedAndChangedInternetFiles)
{
    m_machine.write("WINDOWS/Temporary Internet Files/page.htm", "1");
    m_machine.write("WINDOWS/Temporary Internet Files/index.dat", "1");
    m_machine.write("WINDOWS/Temporary Internet Files/gone.htm", "1");
    m_machine.write("DATA/gone.txt", "1");
    m_machine.write("WINDOWS/TEMP/gone.txt", "1");
    live_tests::take_snapshot(m_machine);
    m_machine.write("WINDOWS/Temporary Internet Files/page.htm", "22");
    m_machine.write("WINDOWS/Temporary Internet Files/index.dat", "22");
    m_machine.remove("WINDOWS/Temporary Internet Files/gone.htm");
    m_machine.remove("DATA/gone.txt");
    m_machine.remove("WINDOWS/TEMP/gone.txt");

    auto lists = compare();
    // A changed Internet file goes to internet_files and not to changed_files. index.dat changed
    // in the same way but is left out of both.
    EXPECT_EQ(lists.internet_files, (Lines { kCache + "page.htm" }));
    EXPECT_TRUE(lists.changed_files.empty());
    // Three files were removed, but those in the Internet folder and in WINDOWS\TEMP are not
    // reported as deleted.
    EXPECT_EQ(lists.deleted_files, (Lines { "C:\\DATA\\gone.txt" }));
}

TEST_F(LiveComparisonTest, FilesAreFoundWithoutRegardToLetterCase)
{
    m_machine.write("Data/Mixed.TXT", "1");
    // Only the file's own line gets another spelling; the folder list and the section heading keep
    // C:\Data\, so the test is about matching the file name alone.
    auto lines = live_tests::snapshot_lines("C");
    for (auto& line : lines) {
        if (line == "C:\\Data\\Mixed.TXT")
            line = "C:\\DATA\\mixed.txt";
    }
    m_machine.write("ORNEX/Snapshot.dat", crlf(lines));
    auto lists = compare();
    EXPECT_TRUE(lists.deleted_files.empty());
    EXPECT_TRUE(lists.changed_files.empty());
}

// Folders whose names differ only in letter case pair component by
// component, exact first, as the recorder pairs them.
TEST_F(LiveComparisonTest, TwinFoldersInAnotherCaseAreTwoFolders)
{
    namespace fs = std::filesystem;
    struct Case {
        char const* what;
        // before runs ahead of the snapshot and sets the old state; change runs after it and makes
        // the difference to be found.
        std::function<void(MachineFixture&)> before, change;
        Lines new_folders, deleted_folders, new_files, deleted_files;
    };
    for (auto const& c : {
             Case { "a twin made beside the old folder takes its subfolder",
                 [](MachineFixture& m) { m.write("Data/Sub/f.txt", "1"); },
                 [](MachineFixture& m) {
                     // rename does not create the parent folder, so the twin has to be made first.
                     // The case needs a host file system that keeps Data and daTA apart.
                     fs::create_directory(m.host("daTA"));
                     fs::rename(m.host("Data/Sub"), m.host("daTA/Sub"));
                 },
                 { "C:\\daTA\\", "C:\\daTA\\Sub\\" }, { "C:\\Data\\Sub\\" }, { "* C:\\daTA\\Sub\\f.txt" },
                 { "C:\\Data\\Sub\\f.txt" } },
             Case { "a new twin that sorts first is new", [](MachineFixture& m) { m.make_folder("Data"); },
                 [](MachineFixture& m) { m.write("DATA/f.txt", "1"); }, { "C:\\DATA\\" }, {}, { "* C:\\DATA\\f.txt" },
                 {} },
             Case { "the twin that sorts first goes",
                 [](MachineFixture& m) {
                     // Both twins are in the snapshot. Once B is gone, the remaining b belongs to
                     // the old b by exact name, so it cannot stand in for B, and B is reported as
                     // deleted with its file.
                     m.write("B/f.txt", "1");
                     m.make_folder("b");
                 },
                 [](MachineFixture& m) { fs::remove_all(m.host("B")); }, {}, { "C:\\B\\" }, {}, { "C:\\B\\f.txt" } },
             Case { "a file in another case beside the old one is new",
                 [](MachineFixture& m) { m.write("Data/a.txt", "1"); },
                 [](MachineFixture& m) { m.write("Data/A.TXT", "2"); }, {}, {}, { "C:\\Data\\A.TXT" }, {} },
         }) {
        SCOPED_TRACE(c.what);
        // The cases share one machine, so every spelling used is cleared first; a twin left by an
        // earlier case would enter the next snapshot.
        for (auto name : { "Data", "daTA", "DATA", "B", "b" })
            fs::remove_all(m_machine.host(name));
        c.before(m_machine);
        live_tests::take_snapshot(m_machine);
        c.change(m_machine);
        auto lists = compare();
        EXPECT_EQ(lists.new_folders, c.new_folders);
        EXPECT_EQ(lists.deleted_folders, c.deleted_folders);
        EXPECT_EQ(lists.new_files, c.new_files);
        EXPECT_EQ(lists.deleted_files, c.deleted_files);
    }
}

TEST_F(LiveComparisonTest, ConfigurationFilesAreAlwaysCompared)
{
    m_machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=" }));
    m_machine.write("autoexec.bat", crlf({ "@ECHO OFF" }));
    live_tests::take_snapshot(m_machine);
    m_machine.write("WINDOWS/WIN.INI", crlf({ "[windows]", "load=new.exe", "run=" }));
    m_machine.remove("autoexec.bat");
    // Clears every report flag, which shows that the configuration files do not depend on the
    // settings.
    m_sources.settings = {};

    auto lists = compare();
    ASSERT_TRUE(lists.config_changes[viewer::kWinIni].diff.has_value());
    auto const& win = *lists.config_changes[viewer::kWinIni].diff;
    // The two load= lines are paired as one changed line, the old text in changed_old and the new
    // in changed_new. run= has no old partner and counts as added.
    EXPECT_EQ(win.changed_old, (Lines { "load=" }));
    EXPECT_EQ(win.changed_new, (Lines { "load=new.exe" }));
    EXPECT_EQ(win.added, (Lines { "run=" }));
    // A configuration file that no longer exists is compared as empty, so its single line shows as
    // removed.
    EXPECT_EQ(lists.config_changes[viewer::kAutoexecBat].diff->removed, (Lines { "@ECHO OFF" }));
    EXPECT_FALSE(lists.config_changes[viewer::kConfigSys].changed());
    // With every report item off, no folder or file is looked at.
    EXPECT_TRUE(lists.new_folders.empty() && lists.deleted_files.empty());
}

TEST_F(LiveComparisonTest, ADriveThatCannotBeReadIsReportedOnceAndItsFoldersAreGone)
{
    auto drive_d = m_machine.add_drive('d');
    m_machine.write("WINDOWS/WIN.INI", "");
    std::filesystem::create_directories(drive_d / "GAMES" / "CHESS");
    // The drive is named with a small d, and that spelling runs through to the paths and the
    // callback's letter below.
    live_tests::take_snapshot(m_machine, "Cd");
    // The drive's medium is gone.
    std::filesystem::remove_all(drive_d);

    auto lists = compare();
    EXPECT_EQ(unreadable_drives, "d");
    // The root of the drive is a listed folder as well, so two folders made on it give three
    // entries.
    EXPECT_EQ(lists.deleted_folders, (Lines { "d:\\", "d:\\GAMES\\", "d:\\GAMES\\CHESS\\" }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(LiveComparisonTest, ATruncatedSnapshotEndsTheComparisonWithWhatWasFound)
{
    m_machine.write("DATA/a.txt", "1");
    m_machine.write("DATA/b.txt", "1");
    // Taken before NEW and c.txt are written, so every cut copy of these lines sees both as new.
    auto lines = live_tests::snapshot_lines("C");
    m_machine.write("NEW/x.txt", "1");
    m_machine.write("DATA/c.txt", "1");

    struct Case {
        char const* name;
        std::string cut_after; // the last line kept
        bool new_folder_found;
        bool new_file_found;
    };
    // A cut after "C:\" leaves the folder list unfinished, so no folders can be compared. A cut
    // after the path of a.txt leaves that list whole, and NEW is found, but the section of DATA is
    // broken, so c.txt is not. A cut after the CONFIG.SYS copy leaves all file data in place, and
    // only later copies are lost.
    Case const cases[] = {
        { "inside the folder list", "C:\\", false, false },
        { "inside a file entry", "C:\\DATA\\a.txt", true, false },
        { "inside the configuration copies", "*END CONFIG.SYS*", true, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Lines cut;
        for (auto const& line : lines) {
            cut.push_back(line);
            if (line == c.cut_after)
                break;
        }
        m_machine.write("ORNEX/Snapshot.dat", crlf(cut));
        // The counter is kept by the fixture, so it is reset to count the reports of this case
        // alone.
        incomplete = 0;
        auto lists = compare();
        EXPECT_EQ(incomplete, 1);
        EXPECT_EQ(!lists.new_folders.empty(), c.new_folder_found);
        bool found
            = std::find(lists.new_files.begin(), lists.new_files.end(), "C:\\DATA\\c.txt") != lists.new_files.end();
        EXPECT_EQ(found, c.new_file_found);
    }
    // A snapshot that ends early is told through snapshot_incomplete only and must not also arrive
    // as an error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(LiveComparisonTest, TellsEveryStepOnTheWay)
{
    m_machine.write("DATA/a.txt", "1");
    live_tests::take_snapshot(m_machine);
    m_machine.write("NEW/b.txt", "1");
    compare();
    // Compared as a whole list, so a missing, extra or reordered step fails. The folders are
    // compared before the files, because the file steps depend on which folders are new and which
    // are old.
    EXPECT_EQ(doing_what,
        (Lines { "Reading current directories", "Reading old directories", "comparing directories",
            "Listing new files in new directories", "Finding new files in old directories",
            "Finding missing or changed old files", "Finding changes to C:\\autoexec.bat",
            "Finding changes to C:\\config.sys", "Finding changes to C:\\WINDOWS\\WIN.INI",
            "Finding changes to C:\\WINDOWS\\SYSTEM.INI" }));
    // The activity texts are only looked up, not compared as a list, so other activities may come
    // between them.
    auto has = [this](std::string const& text) {
        return std::find(activities.begin(), activities.end(), text) != activities.end();
    };
    for (auto text : { "finding end of directory list", "reading old directories from snapshot.dat",
             "comparing old and new directories", "listing new files in new directories",
             "finding new files in old directories", "finding missing or changed old files",
             "checking existance of C:\\DATA\\a.txt", "Checking size of C:\\DATA\\a.txt",
             "Checking time/date of C:\\DATA\\a.txt", "finding end of file data (start of AUTOEXE.BAT data)",
             "comparing old and new C:\\autoexec.bat" })
        EXPECT_TRUE(has(text)) << text;
    EXPECT_EQ(activities.front(), "finding end of directory list");
    // The last text is empty, which clears the activity line when the comparison is over.
    EXPECT_EQ(activities.back(), "");
}

} // namespace
