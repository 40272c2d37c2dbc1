// What keeps the data files of one machine safe from the programs beside one
// another and from killed copies: the machine's lock on the install folder,
// the one-copy claim, paths resolved through the held folder, the copies'
// known work files, and files with a second name never written through.
#include "platform/directory_search.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/folder_lock.h"
#include "platform/text_file.h"
#include "tests/support/machine_fixture.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

std::string read_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether another process could take the lock now (a lock of this process
// would not stop a second open of its own).
bool another_process_can_lock(fs::path const& folder)
{
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MachineLock, IsTakenReleasedAndRefusedWhileHeldElsewhere)
{
    MachineFixture machine;
    auto folder = machine.host("ORNEX");
    auto lock = platform::open_folder_lock("C:\\ORNEX\\");
    ASSERT_TRUE(lock.ok());
    EXPECT_FALSE(lock->held());
    EXPECT_TRUE(another_process_can_lock(folder));
    ASSERT_TRUE(lock->take().ok());
    EXPECT_TRUE(lock->held());
    EXPECT_FALSE(another_process_can_lock(folder));
    lock->release();
    EXPECT_TRUE(another_process_can_lock(folder));

    // Held by another holder: refused at once, and after the wait window.
    auto first = platform::lock_folder("C:\\ORNEX\\");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(lock->take().error().number, platform::kFileAlreadyOpen);
    int pumped = 0;
    auto waited = lock->take_waiting(60, [&] { ++pumped; });
    EXPECT_EQ(waited.error().number, platform::kFileAlreadyOpen);
    EXPECT_GT(pumped, 0);
    EXPECT_EQ(platform::lock_folder("C:\\NONE\\").error().number, platform::kPathNotFound);
    // Nothing is left behind in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(ProgramClaim, OneHolderPerFolderWhateverItsName)
{
    MachineFixture machine;
    auto claim = platform::claim_program("C:\\ORNEX\\", "ORNREC");
    ASSERT_TRUE(claim.ok());
    EXPECT_EQ(platform::claim_program("c:\\ornex", "ORNREC").error().number, platform::kFileAlreadyOpen);
    EXPECT_TRUE(platform::claim_program("C:\\ORNEX\\", "ORNEX").ok());
    machine.make_folder("OTHER");
    EXPECT_TRUE(platform::claim_program("C:\\OTHER\\", "ORNREC").ok());
    claim = platform::ProgramClaim();
    EXPECT_TRUE(platform::claim_program("C:\\ORNEX\\", "ORNREC").ok());
    EXPECT_TRUE(fs::is_empty(machine.host("ORNEX")));
}

// Once the folder is held, its name may go to another folder or to a link:
// the files of the program still go into the folder it holds.
TEST(HeldFolder, StaysWhereThePathsGoWhenItsNameIsTaken)
{
    MachineFixture machine;
    machine.write("ORNEX/Report.dat", "old\r\n");
    auto lock = platform::open_folder_lock("C:\\ORNEX\\");
    ASSERT_TRUE(lock.ok());
    auto held = machine.host("ORNEX");
    auto moved = machine.drive_root('c') / "ORNEX.moved";
    auto other = machine.prefix() / "other";
    fs::create_directories(other);
    struct Swap {
        char const* name;
        bool link;
    };
    for (auto swap : { Swap { "a link in its place", true }, Swap { "another folder in its place", false } }) {
        SCOPED_TRACE(swap.name);
        fs::rename(held, moved);
        if (swap.link)
            fs::create_directory_symlink(other, held);
        else
            fs::create_directory(held);
        auto writer = platform::TextWriter::open("C:\\ORNEX\\cr.txt", platform::TextWriter::Mode::Create);
        ASSERT_TRUE(writer.ok()) << writer.error().description;
        ASSERT_TRUE(writer->write_line("x").ok());
        ASSERT_TRUE(writer->close().ok());
        EXPECT_TRUE(platform::is_file("C:\\ORNEX\\Report.dat"));
        EXPECT_TRUE(platform::copy_file("C:\\ORNEX\\Report.dat", "C:\\ORNEX\\Report.tmp").ok());
        EXPECT_EQ(read_bytes(moved / "cr.txt"), "x\r\n");
        EXPECT_EQ(read_bytes(moved / "Report.tmp"), "old\r\n");
        EXPECT_TRUE(fs::is_empty(other));
        if (!swap.link) {
            EXPECT_TRUE(fs::is_empty(held));
        }
        fs::remove(held);
        fs::rename(moved, held);
        fs::remove(held / "cr.txt");
        fs::remove(held / "Report.tmp");
    }
    // Let go, the name is followed again.
    lock = platform::FolderLock();
    fs::rename(held, moved);
    fs::create_directory(held);
    EXPECT_FALSE(platform::is_file("C:\\ORNEX\\Report.dat"));
}

// A killed copy leaves its work file: hidden, known by its name, shown in
// no listing, removed by the next copy to that file or by a sweep of the
// folder, while a work file that a running copy holds stays.
TEST(CopyWorkFiles, AreKnownUnlistedAndRemovedOnlyWhenAbandoned)
{
    MachineFixture machine;
    machine.write("Work/Notes.txt", "hello");
    machine.write("Work/.Copy.txt.korvane-copy", "cut short");
    machine.write("Work/.Other.txt.korvane-copy", "cut short");
    machine.write("Work/.mine.korvane-copy.txt", "a user's file");
    auto names = [&] {
        std::vector<std::string> listed;
        auto entries = platform::list_entries("C:\\Work", "*.*", platform::kHidden | platform::kArchive);
        for (auto const& entry : *entries)
            listed.push_back(entry.name);
        return listed;
    };
    EXPECT_EQ(names(), (std::vector<std::string> { ".mine.korvane-copy.txt", "Notes.txt" }));

    ASSERT_TRUE(platform::copy_file("C:\\Work\\Notes.txt", "C:\\Work\\Copy.txt").ok());
    EXPECT_EQ(machine.read("Work/Copy.txt"), "hello");
    EXPECT_FALSE(machine.exists("Work/.Copy.txt.korvane-copy"));

    // A copy at work holds its work file: neither a sweep nor a second copy takes it.
    int busy = open(machine.host("Work/.Other.txt.korvane-copy").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    pid_t pid = fork();
    if (pid == 0)
        _exit(platform::remove_abandoned_copies("C:\\Work\\") == 0
                    && !platform::copy_file("C:\\Work\\Notes.txt", "C:\\Work\\Other.txt")
                ? 0
                : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(machine.exists("Work/.Other.txt.korvane-copy"));
    close(busy);
    EXPECT_EQ(platform::remove_abandoned_copies("C:\\Work\\"), 1);
    EXPECT_FALSE(machine.exists("Work/.Other.txt.korvane-copy"));
    EXPECT_TRUE(machine.exists("Work/.mine.korvane-copy.txt"));
}

// A file with a second name outside: appending, rewriting, cutting and
// replacing reach this name only, which gets a file of its own.
TEST(HardLinkedFiles, AreNeverWrittenThrough)
{
    struct Case {
        char const* name;
        std::function<bool()> write;
        char const* inside_after;
    };
    std::vector<Case> const cases = {
        { "append",
            [] {
                auto w = platform::TextWriter::open("C:\\ORNEX\\Report.dat", platform::TextWriter::Mode::Append);
                return w.ok() && w->write_line("new").ok() && w->close().ok();
            },
            "old\r\nnew\r\n" },
        { "create",
            [] {
                auto w = platform::TextWriter::open("C:\\ORNEX\\Report.dat", platform::TextWriter::Mode::Create);
                return w.ok() && w->write_line("new").ok() && w->close().ok();
            },
            "new\r\n" },
        { "cut", [] { return platform::truncate_file("C:\\ORNEX\\Report.dat", 2).ok(); }, "ol" },
        { "replace in one step", [] { return platform::replace_file_with("C:\\ORNEX\\Report.dat", "new\r\n").ok(); },
            "new\r\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        machine.write("ORNEX/Report.dat", "old\r\n");
        auto outside = machine.prefix() / "outside.dat";
        fs::create_hard_link(machine.host("ORNEX/Report.dat"), outside);
        EXPECT_TRUE(c.write());
        EXPECT_EQ(read_bytes(outside), "old\r\n");
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), c.inside_after);
        EXPECT_EQ(fs::hard_link_count(machine.host("ORNEX/Report.dat")), 1u);
        EXPECT_EQ(fs::hard_link_count(outside), 1u);
        EXPECT_FALSE(machine.exists("ORNEX/.Report.dat.korvane-copy"));
    }
}

// A reader knows whether its file is still the one it opened, as it was:
// a copy from it may replace the file only then.
TEST(TextReaderIdentity, TellsAChangedOrReplacedFile)
{
    MachineFixture machine;
    struct Case {
        char const* name;
        std::function<void()> change;
        bool still;
    };
    std::vector<Case> const cases = {
        { "untouched", [] {}, true },
        { "appended to", [&] { std::ofstream(machine.host("ORNEX/Report.dat"), std::ios::app) << "more\r\n"; }, false },
        { "replaced",
            [&] {
                machine.write("ORNEX/other", "old\r\n");
                fs::rename(machine.host("ORNEX/other"), machine.host("ORNEX/Report.dat"));
            },
            false },
        { "removed", [&] { machine.remove("ORNEX/Report.dat"); }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        machine.write("ORNEX/Report.dat", "old\r\n");
        auto reader = platform::TextReader::open("C:\\ORNEX\\Report.dat");
        ASSERT_TRUE(reader.ok());
        c.change();
        EXPECT_EQ(reader->still_as_opened("C:\\ORNEX\\Report.dat"), c.still);
    }
}

} // namespace
