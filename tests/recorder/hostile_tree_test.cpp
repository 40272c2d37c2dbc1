// The recorder on hostile trees: names no Windows program could show, very
// long names and paths, deep trees, links that loop or leave the drive,
// special files, unreadable folders, files that change under the walk, a
// drive whose folder is gone. Each row is run twice, with a change to an
// ordinary part of the tree between the runs. Nothing crashes or hangs, every
// file written is whole, nothing outside the drive is read, and the rest of
// the tree is snapshotted and reported.
#include "recorder/detect_changes.h"
#include "tests/platform/scratch_mount.h"
#include "tests/recorder/recorder_fixture.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/ordinary_user.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using recorder_tests::RecorderFixture;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Files written through f.write carry this time unless a test passes another, so a changed file is
// told apart by kTime + 3600. Files made with touch() get the host's current time instead.
constexpr std::int64_t kTime = 985680000;

// Sets the fixture's clock to the hour and runs on a state fetched anew, so a second run has to
// find its changes by comparing the tree with the snapshot the first one left on disk.
void run(RecorderFixture& f, int hour)
{
    f.at(hour);
    recorder::detect_changes(f.fresh_state());
}

// Writes straight to the host's file system, so names that no Windows path could express can be
// made. Missing parent folders are created first, and an existing file is cut to the new bytes.
void touch(fs::path const& path, std::string const& bytes = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Matches a whole line, while any_contains() below matches a part of one. Expected lines use the
// first; the second shows that a text appears nowhere.
bool contains(Lines const& lines, std::string const& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool any_contains(Lines const& lines, std::string const& part)
{
    return std::any_of(
        lines.begin(), lines.end(), [&](std::string const& l) { return l.find(part) != std::string::npos; });
}

// A snapshot with its sections in order, ending with the last copy's end line.
bool whole_snapshot(Lines const& lines)
{
    // The second search starts where the first ended, so the marks count only in this order.
    // Without "***" both searches end at lines.end() and the snapshot is not whole.
    auto folders_end = std::find(lines.begin(), lines.end(), "***");
    auto files_end = std::find(folders_end, lines.end(), "*****");
    return !lines.empty() && folders_end != lines.end() && files_end != lines.end()
        && lines.back() == "*END SYSTEM.INI*";
}

// One hostile tree and what is expected of it. An empty list or text, or an empty function, means
// that the row asks for nothing there; the checks on the ordinary files apply to it all the same.
struct Row {
    char const* name;
    // Builds the hostile part below C:\H\ (or elsewhere); returns a reason to skip, or "".
    std::function<std::string(RecorderFixture&)> make;
    // Compared as whole lines, so a folder needs its trailing backslash: "C:\H\self" and
    // "C:\H\self\" are different expectations.
    Lines snapshotted;       // lines the first snapshot holds
    Lines not_snapshotted;   // texts no line of the snapshot holds
    std::string logged = {}; // a text of Error.log after the first run
    bool as_ordinary_user = false;
    std::function<void(RecorderFixture&)> during_walk = {}; // at the third event pump of the first run
    // Called after the first snapshot has been read and before the second run, still as the
    // ordinary user when the row asks for one.
    std::function<void(RecorderFixture&)> between_runs = {};
    Lines reported = {}; // lines of the second run's block
};

// 251 letters and the 4 bytes of ".txt" make 255, the longest name the usual Linux file systems
// take.
std::string const kLongName = std::string(251, 'n') + ".txt";

// The host's form of the path, relative to the drive: deep_folder(2) gives "H/d/d".
std::string deep_folder(int levels)
{
    std::string path = "H";
    for (int i = 0; i < levels; ++i)
        path += "/d";
    return path;
}

// The same folder as the snapshot writes it, with the closing backslash of a folder line:
// deep_windows_folder(2) gives "C:\H\d\d\". The level counts of the two must agree for a row to
// match.
std::string deep_windows_folder(int levels)
{
    std::string path = "C:\\H\\";
    for (int i = 0; i < levels; ++i)
        path += "d\\";
    return path;
}

// 18 folders of 240 bytes: the path of the file below them passes 4,096 bytes.
std::string const kLongSegment = std::string(240, 'p');

// Built on the first call and shared afterwards. The test parameter is a position in this table,
// and both the test body and row_name() look the row up by it.
std::vector<Row> const& rows()
{
    static std::vector<Row> const table {
        { "a line break in a name",
            [](RecorderFixture& f) {
                // The snapshot holds one path to a line, so this name would split its entry in
                // two. The row expects the file to be left out and its folder to be named in
                // Error.log.
                touch(f.machine.host("H") / "line\nbreak.txt");
                return "";
            },
            {}, { "break.txt" }, "C:\\H\\" },
        { "a line feed alone at the end of a folder name",
            [](RecorderFixture& f) {
                // The folder's name ends in a carriage return, one half of the line end these
                // files use. Neither the folder nor the file in it may appear, so what lies below
                // is left out too.
                touch(f.machine.host("H") / "dir\r" / "in.txt");
                return "";
            },
            {}, { "dir", "in.txt" }, "C:\\H\\" },
        { "a star in a name",
            [](RecorderFixture& f) {
                // Lines made of stars, or starting with one, mark sections and stamps in the
                // recorder's files. A name with a star in it is left out and its folder logged.
                touch(f.machine.host("H") / "st*r.txt");
                return "";
            },
            {}, { "st*r" }, "C:\\H\\" },
        { "a backslash in a name",
            [](RecorderFixture& f) {
                // On the host this is one file name. Written into a Windows path it would read as
                // "slash.txt" in a folder "back", which does not exist.
                touch(f.machine.host("H") / "back\\slash.txt");
                return "";
            },
            {}, { "slash" }, "C:\\H\\" },
        { "quotes in a name",
            [](RecorderFixture& f) {
                touch(f.machine.host("H") / "say \"hi\".txt");
                return "";
            },
            { "C:\\H\\say \"hi\".txt" }, {} },
        { "colons and the other characters Windows names may not hold",
            [](RecorderFixture& f) {
                // Unlike a star or a backslash, these characters have no meaning in the snapshot's
                // lines, so the names are expected there unchanged.
                touch(f.machine.host("H") / "Text::CharWidth.3pm.gz");
                touch(f.machine.host("H") / "a?b<c>d|e.txt");
                return "";
            },
            { "C:\\H\\Text::CharWidth.3pm.gz", "C:\\H\\a?b<c>d|e.txt" }, {} },
        { "bytes that are no UTF-8",
            [](RecorderFixture& f) {
                // The two bytes must come through as they are: a conversion that replaced or
                // dropped them would give a line that no longer names the file.
                touch(f.machine.host("H") / "bad\xff\xfe.txt");
                return "";
            },
            { "C:\\H\\bad\xff\xfe.txt" }, {} },
        { "a name of 255 bytes",
            [](RecorderFixture& f) {
                touch(f.machine.host("H") / kLongName);
                return "";
            },
            { "C:\\H\\" + kLongName }, {} },
        { "200 levels of folders",
            [](RecorderFixture& f) {
                // The Windows path of the deepest folder is 5 + 200 * 2 = 405 characters long,
                // past the classic Windows limit of 260. Both the folder and the file in it must
                // be listed.
                touch(f.machine.host(deep_folder(200)) / "deep.txt");
                return "";
            },
            { deep_windows_folder(200), deep_windows_folder(200) + "deep.txt" }, {} },
        { "a path of more than 4,096 bytes",
            [](RecorderFixture& f) {
                // The host's own calls take at most 4,096 bytes: made step by step.
                int dir = open(f.machine.drive_root('c').c_str(), O_DIRECTORY | O_RDONLY);
                for (auto const& part : { std::string("H") }) {
                    mkdirat(dir, part.c_str(), 0755);
                    // Opens the new folder relative to its parent and then lets the parent go, so
                    // no call is given more than one name and only one descriptor is kept open.
                    int next = openat(dir, part.c_str(), O_DIRECTORY | O_RDONLY);
                    close(dir);
                    dir = next;
                }
                // 18 names with their separators come to 18 * 241 = 4,338 bytes, so the limit is
                // passed however short the path of the drive itself is.
                for (int i = 0; i < 18; ++i) {
                    mkdirat(dir, kLongSegment.c_str(), 0755);
                    int next = openat(dir, kLongSegment.c_str(), O_DIRECTORY | O_RDONLY);
                    close(dir);
                    dir = next;
                }
                // A failure at an earlier step leaves `dir` at -1, which makes the calls after it
                // fail as well. Checking this last descriptor is therefore enough to decide
                // whether the row is skipped.
                int file = openat(dir, "far.txt", O_CREAT | O_WRONLY, 0644);
                close(file);
                close(dir);
                return file >= 0 ? "" : "cannot make the long path here";
            },
            {}, {} },
        { "links that loop",
            [](RecorderFixture& f) {
                fs::create_directories(f.machine.host("H"));
                // A walk that followed "self" would find the same folder inside itself without
                // end. The links "a" and "b" lead to each other, so resolving either one fails.
                // All three are expected as plain entries, with nothing listed below "self".
                fs::create_directory_symlink(".", f.machine.host("H") / "self");
                fs::create_symlink("b", f.machine.host("H") / "a");
                fs::create_symlink("a", f.machine.host("H") / "b");
                return "";
            },
            { "C:\\H\\self", "C:\\H\\a", "C:\\H\\b" }, { "C:\\H\\self\\" } },
        { "links out of the drive",
            [](RecorderFixture& f) {
                // The size is chosen to be recognisable: if the recorder looked through the link,
                // "1000" would turn up in the snapshot as the size of out.txt.
                touch(f.machine.prefix() / "outside.txt", std::string(1000, 'o'));
                fs::create_directories(f.machine.host("H"));
                fs::create_symlink(f.machine.prefix() / "outside.txt", f.machine.host("H") / "out.txt");
                fs::create_directory_symlink(f.machine.prefix(), f.machine.host("H") / "prefix");
                return "";
            },
            { "C:\\H\\out.txt", "C:\\H\\prefix" }, { "1000", "outside", "C:\\H\\prefix\\" } },
        { "a FIFO",
            [](RecorderFixture& f) {
                // Opening a FIFO for reading waits until something opens it for writing, so a
                // recorder that tried would hang here.
                fs::create_directories(f.machine.host("H"));
                return mkfifo((f.machine.host("H") / "fifo").c_str(), 0644) == 0 ? "" : "cannot make a FIFO";
            },
            {}, { "fifo" } },
        { "a socket",
            [](RecorderFixture& f) -> std::string {
                fs::create_directories(f.machine.host("H"));
                int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                auto path = (f.machine.host("H") / "sock").string();
                // The path has to fit the fixed array in the address with at least one byte left
                // over, which the zeroed structure supplies as the terminating null. A long
                // scratch path skips the row.
                if (path.size() >= sizeof address.sun_path)
                    return "the socket path is too long here";
                std::copy(path.begin(), path.end(), address.sun_path);
                bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                // Closing the descriptor does not remove the socket's entry from the folder, so
                // the walk still meets it.
                close(fd);
                return bound ? "" : "cannot make a socket";
            },
            {}, { "sock" } },
        { "device nodes",
            [](RecorderFixture& f) {
                fs::create_directories(f.machine.host("H"));
                bool made = mknod((f.machine.host("H") / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                    && mknod((f.machine.host("H") / "loop").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
                return made ? "" : "cannot make device nodes (needs root)";
            },
            {}, { "null", "loop" } },
        { "an unreadable folder, as an ordinary user",
            [](RecorderFixture& f) {
                touch(f.machine.host("H/LOCKED/SUB") / "in.txt");
                touch(f.machine.host("H/LOCKED") / "file.txt");
                // Has to come last, because the files below could not be made in a folder without
                // rights. The folder's own line is still expected, since its parent can be read.
                fs::permissions(f.machine.host("H/LOCKED"), fs::perms::none);
                return "";
            },
            { "C:\\H\\LOCKED\\" }, { "in.txt", "file.txt" }, "Folder passed over", true },
        { "a folder that becomes unreadable, as an ordinary user",
            [](RecorderFixture& f) {
                // Readable in the first run, so the first snapshot holds both files. The rights
                // are taken away only between the runs.
                touch(f.machine.host("H/LOCKED/SUB") / "in.txt");
                touch(f.machine.host("H/LOCKED") / "file.txt");
                return "";
            },
            { "C:\\H\\LOCKED\\file.txt", "C:\\H\\LOCKED\\SUB\\in.txt" }, {}, "", true, {},
            // What the walk cannot read is passed over: nothing of it is
            // reported (unreadable_folder_test.cpp follows it further).
            [](RecorderFixture& f) { fs::permissions(f.machine.host("H/LOCKED"), fs::perms::none); } },
        { "a file that vanishes during the walk",
            [](RecorderFixture& f) {
                // Many folders spread the files over the walk, so their removal can fall between
                // listing and reading. Which of them were listed by then is left open: the row
                // expects nothing of v.txt.
                for (int i = 0; i < 50; ++i)
                    touch(f.machine.host("H/F" + std::to_string(i)) / "v.txt");
                return "";
            },
            {}, {}, "", false,
            [](RecorderFixture& f) {
                for (int i = 0; i < 50; ++i)
                    fs::remove(f.machine.host("H/F" + std::to_string(i)) / "v.txt");
            } },
        { "a file that grows during the walk",
            [](RecorderFixture& f) {
                for (int i = 0; i < 50; ++i)
                    touch(f.machine.host("H/F" + std::to_string(i)) / "g.txt");
                return "";
            },
            { "C:\\H\\F49\\g.txt" }, {}, "", false,
            [](RecorderFixture& f) {
                // Appends 5,000 bytes to files of one byte. The file in F49 must be listed
                // whichever of its sizes the walk saw.
                for (int i = 0; i < 50; ++i)
                    std::ofstream(f.machine.host("H/F" + std::to_string(i)) / "g.txt", std::ios::app)
                        << std::string(5000, 'g');
            } },
        { "a drive whose folder is removed",
            [](RecorderFixture& f) {
                // Both drives are monitored, D named first. Its folder is removed after the drive
                // was added, so the recorder is told of a drive it cannot walk and still has to
                // snapshot C.
                f.settings.monitored_drives = "DC";
                auto root = f.machine.add_drive('d');
                fs::remove_all(root);
                return "";
            },
            {}, { "D:\\" } },
    };
    return table;
}

class HostileTree : public ::testing::TestWithParam<std::size_t> { };

TEST_P(HostileTree, TheRestOfTheTreeIsReported)
{
    auto const& row = rows().at(GetParam());
    SCOPED_TRACE(row.name);
    RecorderFixture f;
    // Ordinary folders whose names sort before and after "H", so that a walk which gave up at the
    // hostile part would lose one of them.
    f.write("AAA/a.txt", "a", kTime);
    f.write("ZZZ/z.txt", "z", kTime);
    f.write("ZZZ/DEEP/b.txt", "b", kTime);
    if (auto skip = row.make(f); !skip.empty())
        GTEST_SKIP() << skip;
    int pumps = 0;
    if (row.during_walk) {
        f.backend->on_pump = [&] {
            // Equality, not "at least", so the change is made once however often the run pumps
            // events.
            if (++pumps == 3)
                row.during_walk(f);
        };
    }
    Lines snapshot_after_first;
    {
        // The scope ends the ordinary user's lifetime before the checks below. The snapshot is
        // therefore kept in a variable declared outside it.
        std::optional<testing_support::OrdinaryUser> user;
        if (row.as_ordinary_user) {
            user.emplace(f.machine.prefix());
            SKIP_UNLESS_ORDINARY(*user);
        }
        run(f, 8);
        // The change belongs to the first run only; the second one must not trigger it again.
        f.backend->on_pump = nullptr;
        snapshot_after_first = f.snapshot();
        if (row.between_runs)
            row.between_runs(f);
        // Both size (1 to 7 bytes) and time differ from the snapshot. NEW.txt keeps the old time,
        // so it can be recognised as new only by its absence from the snapshot.
        f.write("ZZZ/DEEP/b.txt", "changed", kTime + 3600);
        f.write("ZZZ/NEW.txt", "new", kTime);
        run(f, 9);
    }

    EXPECT_TRUE(whole_snapshot(snapshot_after_first));
    for (auto const& line : { "C:\\AAA\\a.txt", "C:\\ZZZ\\z.txt", "C:\\ZZZ\\DEEP\\b.txt" })
        EXPECT_TRUE(contains(snapshot_after_first, line)) << line;
    for (auto const& line : row.snapshotted)
        EXPECT_TRUE(contains(snapshot_after_first, line)) << line;
    for (auto const& part : row.not_snapshotted)
        EXPECT_FALSE(any_contains(snapshot_after_first, part)) << part;
    if (!row.logged.empty()) {
        EXPECT_TRUE(any_contains(f.lines("ORNEX/Error.log"), row.logged)) << f.machine.read("ORNEX/Error.log");
    }

    for (auto name : { "ORNEX/Report.dat", "ORNEX/Snapshot.dat", "ORNEX/Error.log" })
        EXPECT_TRUE(testing_support::ends_every_line_in_crlf(f.machine.read(name))) << name;
    EXPECT_TRUE(whole_snapshot(f.snapshot()));
    auto report = f.report();
    ASSERT_FALSE(report.empty());
    for (auto const& line : row.reported)
        EXPECT_TRUE(contains(report, line)) << line;
    // The block carries the stamp of the first run, at 8, although the second run, at 9, writes
    // it: it tells what has changed since then.
    EXPECT_EQ(report[0], "*03-27-2001 @ 08:00:00");
    // The first letter is the record's code and the path follows it: D for an added file, F for a
    // changed one.
    EXPECT_TRUE(contains(report, "DC:\\ZZZ\\NEW.txt")) << ::testing::PrintToString(report);
    EXPECT_TRUE(contains(report, "FC:\\ZZZ\\DEEP\\b.txt")) << ::testing::PrintToString(report);
    for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp", "Listing.tmp", "Records.tmp", "Report.wrk" })
        EXPECT_FALSE(f.machine.exists(std::string("ORNEX/") + name)) << name;
}

// GoogleTest takes only letters, digits and underscores in such a name, so "a FIFO" becomes
// "a_FIFO". Names must still differ after this, or the tests cannot be registered.
std::string row_name(::testing::TestParamInfo<std::size_t> const& info)
{
    std::string name;
    for (char c : std::string(rows().at(info.param).name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileTree, ::testing::Range<std::size_t>(0, rows().size()), row_name);

} // namespace

namespace {

// An earlier report of two lines, so a block added to it begins at index 2.
std::string crlf_report()
{
    return testing_support::crlf({ "*03-26-2001 @ 08:00:00", "AC:\\EARLIER\\" });
}

// Fills the install folder's disk up to `room` bytes left.
void leave_room(RecorderFixture& f, std::size_t room)
{
    auto filler = f.machine.host("ORNEX") / "filler";
    fs::remove(filler);
    std::ofstream out(filler, std::ios::binary);
    std::string block(4096, 'f');
    while (true) {
        auto space = fs::space(f.machine.host("ORNEX"));
        // Stops before a block would eat into `room`. With 8,192 bytes asked for, filling ends
        // once 12,288 or fewer are available.
        if (space.available <= room + block.size())
            break;
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        // Without the flush the block could stay in the stream's buffer, and the next look at the
        // free space would miss it.
        out.flush();
        if (!out)
            break;
    }
}

} // namespace

// A full disk while the report, the snapshot or "Error.log" is written: the
// files stay whole (the report and the snapshot as they were before the run),
// and with room again the next run completes what the full one could not.
TEST(HostileTree, AFullDiskLeavesEveryFileWhole)
{
    struct Case {
        char const* name;
        bool first_run_full; // the very first snapshot does not fit
        std::size_t room;
    };
    for (auto const& c : { Case { "while the report is written", false, 8 * 1024 },
             Case { "while the first snapshot is written", true, 8 * 1024 },
             Case { "with no room at all, even for Error.log", false, 0 } }) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        // Gives the install folder a small file system of its own, so filling it leaves the host's
        // disk alone. Declared after the fixture, it is destroyed before it.
        platform_tests::ScratchMount disk(f.machine.host("ORNEX"), "256k");
        SKIP_UNLESS_MOUNTED(disk);
        // Counting from 1000 keeps the names equally long. A path such as "C:\OLD\file1000.dll"
        // takes 21 bytes with its line end, so 400 of them come to 8,400 bytes, more than 8 KiB.
        for (int i = 0; i < 400; ++i)
            f.write("OLD/file" + std::to_string(1000 + i) + ".dll", "x", kTime);
        if (c.first_run_full)
            leave_room(f, c.room);
        run(f, 8);
        std::string const before_snapshot = f.machine.read("ORNEX/Snapshot.dat");
        std::string const before_report = crlf_report();
        if (!c.first_run_full) {
            f.machine.write("ORNEX/Report.dat", before_report);
            for (int i = 0; i < 400; ++i)
                f.write("NEWAPP/file" + std::to_string(1000 + i) + ".dll", "x", kTime);
            leave_room(f, c.room);
            run(f, 9);
            // The two files have to stay behind together. If the snapshot moved on without the
            // report, the next run would take NEWAPP for known and it would not be reported at
            // all.
            EXPECT_EQ(f.machine.read("ORNEX/Report.dat"), before_report);
            EXPECT_EQ(f.machine.read("ORNEX/Snapshot.dat"), before_snapshot);
        } else {
            // A first snapshot cut short is not left to be taken for one.
            auto snapshot = f.snapshot();
            EXPECT_TRUE(snapshot.empty() || whole_snapshot(snapshot));
        }
        // The failure is noted while there is room for the note.
        if (c.room > 0) {
            EXPECT_TRUE(any_contains(f.lines("ORNEX/Error.log"), "Disk full")) << f.machine.read("ORNEX/Error.log");
        }
        for (auto name : { "ORNEX/Report.dat", "ORNEX/Snapshot.dat", "ORNEX/Error.log" })
            EXPECT_TRUE(testing_support::ends_every_line_in_crlf(f.machine.read(name))) << name;
        for (auto name :
            { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp", "Listing.tmp", "Records.tmp", "Report.wrk" })
            EXPECT_FALSE(f.machine.exists(std::string("ORNEX/") + name)) << name;

        fs::remove(f.machine.host("ORNEX") / "filler");
        run(f, 10);
        EXPECT_TRUE(whole_snapshot(f.snapshot()));
        if (!c.first_run_full) {
            auto report = f.report();
            ASSERT_GE(report.size(), 4u);
            // Still the stamp of the run at 8: the one at 9 failed and left that snapshot in
            // place, so the run at 10 compares with it.
            EXPECT_EQ(report[2], "*03-27-2001 @ 08:00:00");
            EXPECT_EQ(report[3], "AC:\\NEWAPP\\");
            // One line for each file of the new folder. An empty line does no harm, as l[0] is
            // then the null character.
            EXPECT_EQ(
                std::count_if(report.begin(), report.end(), [](std::string const& l) { return l[0] == 'C'; }), 400);
        }
    }
}
