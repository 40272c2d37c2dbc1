/*
 * Runs the snapshot writer on a small made-up disk and compares the whole file it leaves, line by
 * line. The expected layout is a stamp, the folder list up to "***", a section per folder with
 * path, size and date for each file, then "*****" and the configuration copies, each closed by its
 * end line. The folder list comes from a real walk or is given by hand, and two tests also pass in
 * the file listings kept for it. The later tests watch the marker and backup during the writing
 * and make the writing or the reading fail, after which the previous snapshot must be back.
 */
#include "recorder/take_snapshot.h"

#include "platform/clock.h"
#include "survey/folder_walker.h"
#include "tests/recorder/recorder_fixture.h"
#include "tests/support/file_size_limit.h"

#include <filesystem>
#include <gtest/gtest.h>

using recorder_tests::RecorderFixture;
using Lines = std::vector<std::string>;

namespace {

constexpr std::int64_t kTime = 985680000; // 03/27/2001 08:00:00 UTC
std::string const kDate = "03/27/2001 08:00:00 UTC";
// The tail of a snapshot whose four configuration files are missing or empty: the end lines stay,
// so a reader still finds each one.
Lines const kNoCopies { "*****", "*END AUTOEXEC.BAT*", "*END CONFIG.SYS*", "*END WIN.INI*", "*END SYSTEM.INI*" };

Lines concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (auto const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The drives are read from f.state, not f.settings, so a test that changes the settings must call
// fresh_state() before this. Passing the install folder keeps the recorder's own files out of the
// walk.
void walk_and_snapshot(RecorderFixture& f)
{
    recorder::take_snapshot(
        f.state, survey::list_monitored_folders(f.state.settings.monitored_drives, f.state.install_folder));
}

} // namespace

TEST(TakeSnapshot, AnEmptyFolderListLeavesTheFrame)
{
    RecorderFixture f;
    f.settings.monitored_drives = "";
    f.fresh_state();
    walk_and_snapshot(f);
    EXPECT_EQ(f.snapshot(), concat({ { "03-27-2001 @ 08:15:42", "***" }, kNoCopies }));
    EXPECT_EQ(f.install_files(), Lines { "Snapshot.dat" });
}

TEST(TakeSnapshot, WritesFoldersFilesAndConfigurationCopies)
{
    RecorderFixture f;
    f.write("WINDOWS/WIN386.SWP", "swap");
    f.write("WINDOWS/SYSTEM.DAT", "registry");
    // Mixes the line endings: "\n", "\r\n" and a lone "\r" each end a line, so "load=" is followed
    // by one empty line and then "last", which has no ending. The size is still that of the raw
    // bytes, 22.
    f.write("WINDOWS/WIN.INI", "[windows]\nload=\r\n\rlast", kTime);
    f.write("WINDOWS/SYSTEM.INI", "", kTime);
    // Shows that the omission goes by place and not by name alone: SYSTEM.DAT in the Windows
    // folder is absent from the expected lines, while this one is listed.
    f.write("DATA/system.dat", "12345", kTime);
    f.write("DATA/.Hidden", "", kTime + 61);
    f.write("autoexec.bat", "~tilde line\r\nends in a star*\r\n*END CONFIG.SYS*\r\n", kTime);
    f.machine.make_folder("DATA/Empty");
    f.machine.write("ORNEX/Report.dat", "not monitored");
    walk_and_snapshot(f);
    EXPECT_EQ(f.snapshot(),
        (Lines { "03-27-2001 @ 08:15:42", "C:\\", "C:\\DATA\\", "C:\\WINDOWS\\", "C:\\DATA\\Empty\\", "***", "C:\\*",
            "C:\\autoexec.bat", "48", kDate, "C:\\DATA\\*", "C:\\DATA\\.Hidden", "0", "03/27/2001 08:01:01 UTC",
            "C:\\DATA\\system.dat", "5", kDate, "C:\\WINDOWS\\*", "C:\\WINDOWS\\SYSTEM.INI", "0", kDate,
            "C:\\WINDOWS\\WIN.INI", "22", kDate, "C:\\DATA\\Empty\\*", "*****",
            // Copied line by line as read; a configuration line that looks like an
            // end line is copied too (readers go by their own end line).
            "~tilde line", "ends in a star*", "*END CONFIG.SYS*", "*END AUTOEXEC.BAT*", "*END CONFIG.SYS*", "[windows]",
            "load=", "", "last", "*END WIN.INI*", "*END SYSTEM.INI*" }));
    EXPECT_EQ(f.install_files(), (Lines { "Report.dat", "Snapshot.dat" }));
}

TEST(TakeSnapshot, NamesThatWindowsCannotShowNeverReachTheFile)
{
    RecorderFixture f;
    f.write("DATA/good.txt", "1", kTime);
    f.write("DATA/line\nbreak.txt", "22", kTime);
    f.write("DATA/star*.txt", "333", kTime);
    f.machine.make_folder("DATA/sub\rfolder");
    walk_and_snapshot(f);
    // The format goes by lines and stars, so a line break in a name would split a record and a
    // star could pass for a section line. Such a file is left out with its size and date, such a
    // folder from list and sections alike.
    EXPECT_EQ(f.snapshot(),
        concat({ { "03-27-2001 @ 08:15:42", "C:\\", "C:\\DATA\\", "C:\\WINDOWS\\", "***", "C:\\*", "C:\\DATA\\*",
                     "C:\\DATA\\good.txt", "1", kDate, "C:\\WINDOWS\\*" },
            kNoCopies }));
}

TEST(TakeSnapshot, ASizeOrDateThatCannotBeReadIsMinusOne)
{
    RecorderFixture f;
    f.settings.monitored_drives = "";
    f.fresh_state();
    recorder::FolderListings listings("C:\\ORNEX\\Listing.tmp");
    platform::DirectoryEntry vanished;
    vanished.name = "gone.txt";
    platform::DirectoryEntry no_date;
    no_date.name = "old.txt";
    no_date.size = 512;
    // The entries are handed over directly, which allows states that are hard to produce on a real
    // disk: one with neither size nor date, one with a size of 512 and no date.
    listings.keep("C:\\DATA\\", { vanished, no_date });
    recorder::take_snapshot(f.state, { "C:\\DATA\\" }, listings);
    EXPECT_EQ(f.snapshot(),
        concat({ { "03-27-2001 @ 08:15:42", "C:\\DATA\\", "***", "C:\\DATA\\*", "C:\\DATA\\gone.txt", "-1", "-1",
                     "C:\\DATA\\old.txt", "512", "-1" },
            kNoCopies }));
}

TEST(TakeSnapshot, TheMarkerAndTheBackupExistOnlyWhileItWrites)
{
    RecorderFixture f;
    f.write("DATA/a.txt", "1", kTime);
    f.machine.write("ORNEX/Snapshot.dat", "previous\r\n");
    f.machine.write("ORNEX/Snapshot.tmp", "left by a crash\r\n");
    // The walk is done before the hook is set, so that the pumps recorded are those of the
    // snapshot alone.
    auto const folders = survey::list_monitored_folders("C", "C:\\ORNEX\\");
    std::vector<std::string> seen;
    f.backend->on_pump
        = [&] { seen.push_back(f.machine.read("ORNEX/cs.txt") + "|" + f.machine.read("ORNEX/Snapshot.tmp")); };
    recorder::take_snapshot(f.state, folders);
    // At least three, so that the first, second and last entries are different moments.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "|left by a crash\r\n"); // the first pump comes before the marker
    // The backup now holds the previous snapshot: the leftover of the crash was replaced, not
    // mistaken for it.
    EXPECT_EQ(seen[1], "03-27-2001\r\n|previous\r\n");
    EXPECT_EQ(seen.back(), "03-27-2001\r\n|previous\r\n");
    EXPECT_EQ(f.install_files(), Lines { "Snapshot.dat" });
}

TEST(TakeSnapshot, AFullDiskPutsThePreviousSnapshotBack)
{
    RecorderFixture f;
    // At 47 to 49 bytes a record, 200 files need over 9 KB, well beyond the limit set below, so
    // the writing fails partway.
    for (int i = 0; i < 200; ++i)
        f.write("DATA/file" + std::to_string(i) + ".txt", "x", kTime);
    std::string const previous = "03-26-2001 @ 08:00:00\r\n***\r\n*****\r\n";
    f.machine.write("ORNEX/Snapshot.dat", previous);
    auto const folders = survey::list_monitored_folders("C", "C:\\ORNEX\\");
    {
        // Files may not grow beyond 4 KB: the new snapshot cannot be written whole.
        testing_support::FileSizeLimit limit(4096);
        recorder::take_snapshot(f.state, folders);
    }
    EXPECT_EQ(f.machine.read("ORNEX/Snapshot.dat"), previous);
    // The marker and the backup are gone after a failure too; the error log is the one addition.
    EXPECT_EQ(f.install_files(), (Lines { "Error.log", "Snapshot.dat" }));
    auto log = f.lines("ORNEX/Error.log");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("C:\\ORNEX\\Snapshot.dat"), std::string::npos);
    EXPECT_EQ(log[1], "03-27-2001 @ 08:15:42");
}

TEST(TakeSnapshot, AListingLostHalfwayPutsThePreviousSnapshotBack)
{
    RecorderFixture f;
    for (int i = 0; i < 200; ++i)
        f.write("DATA/file" + std::to_string(i) + ".txt", "x", kTime);
    std::string const previous = "03-26-2001 @ 08:00:00\r\n***\r\n*****\r\n";
    f.machine.write("ORNEX/Snapshot.dat", previous);
    recorder::FolderListings listings(f.state.path_of(recorder::kListingWorkFile));
    survey::WalkObservers observers;
    observers.files_seen = [&](std::string const& folder, std::vector<platform::DirectoryEntry> const& files) {
        listings.keep(folder, files);
    };
    auto folders = survey::list_monitored_folders("C", "C:\\ORNEX\\", observers);
    // Keeping must be finished before the file is cut, so that half of the complete listing is
    // lost.
    listings.finish_keeping();
    // The walk's work file loses its second half before the snapshot reads it back.
    auto work = f.machine.host("ORNEX/Listing.tmp");
    std::filesystem::resize_file(work, std::filesystem::file_size(work) / 2);
    recorder::take_snapshot(f.state, folders, listings);
    EXPECT_EQ(f.machine.read("ORNEX/Snapshot.dat"), previous);
    auto log = f.lines("ORNEX/Error.log");
    ASSERT_EQ(log.size(), 2u);
    // The log names the file that could not be read back, not the snapshot that was being written.
    EXPECT_NE(log[0].find("C:\\ORNEX\\Listing.tmp"), std::string::npos) << log[0];
}
