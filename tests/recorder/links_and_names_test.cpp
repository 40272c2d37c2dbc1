// What a real tree holds, run through the recorder: links of every kind and
// names with every special character, in the snapshot, the report block and
// "Error.log" as a whole.
#include "recorder/detect_changes.h"
#include "tests/recorder/recorder_fixture.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using recorder_tests::RecorderFixture;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kTime = 985680000; // 03/27/2001 08:00:00 UTC
std::string const kDate = "03/27/2001 08:00:00 UTC";
std::string const kLater = "03/27/2001 09:00:00 UTC";

void run(RecorderFixture& f, int hour)
{
    f.at(hour);
    recorder::detect_changes(f.fresh_state());
}

// A link on drive C with its own fixed date.
testing::AssertionResult link(
    RecorderFixture& f, std::string const& relative, std::string const& target, std::int64_t mtime = kTime)
{
    fs::create_symlink(target, f.machine.host(relative));
    timespec times[2] = { { mtime, 0 }, { mtime, 0 } };
    if (utimensat(AT_FDCWD, f.machine.host(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return testing::AssertionFailure() << "cannot date the link " << relative;
    return testing::AssertionSuccess();
}

// The lines from `first` (inclusive) to `last` (exclusive).
Lines between(Lines const& lines, std::string const& first, std::string const& last)
{
    auto from = std::find(lines.begin(), lines.end(), first);
    auto to = std::find(from, lines.end(), last);
    return Lines(from, to);
}

// The snapshot's folder list and folder sections of the folders below `folder`
// (a header ends in "*", which no file name holds), in the snapshot's order.
Lines folders_below(Lines const& snapshot, std::string const& folder)
{
    Lines out;
    for (auto it = snapshot.begin(); it != snapshot.end() && *it != "***"; ++it)
        if (it->rfind(folder, 0) == 0)
            out.push_back(*it);
    return out;
}
Lines sections_below(Lines const& snapshot, std::string const& folder)
{
    Lines out;
    bool inside = false;
    for (auto it = std::find(snapshot.begin(), snapshot.end(), "***"); it != snapshot.end() && *it != "*****"; ++it) {
        if (!it->empty() && it->back() == '*')
            inside = it->rfind(folder, 0) == 0;
        if (inside)
            out.push_back(*it);
    }
    return out;
}

// Every name that can be held, with its special character, and one for each
// that cannot.
std::vector<std::string> const kHeldNames { "a:b.3pm.gz", "q?", "quote\"d", "x<y>", "pipe|" };
std::vector<std::string> const kRefusedNames { "back\\slash", "star*", "ctl\x01x", "del\x7f", "line\nbreak" };

class LinksAndNames : public ::testing::Test {
protected:
    LinksAndNames()
    {
        f.write("TREE/file.txt", "12345", kTime);
        f.write("TREE/lib/lib.so", "1", kTime);
        fs::create_directories(outside);
        std::ofstream(outside / "secret-outside.txt") << "[secret-outside]\r\nsecret-outside=1\r\n";
        // A configuration file that is a link is not there for the comparison.
        link(f, "WINDOWS/WIN.INI", (outside / "secret-outside.txt").string());
        f.machine.make_folder("TREE/bin");
        EXPECT_TRUE(link(f, "TREE/bin/tool", "../file.txt"));
        EXPECT_TRUE(link(f, "TREE/bin/to_lib", "../lib"));
        EXPECT_TRUE(link(f, "TREE/bin/dangling", "no/such/file"));
        EXPECT_TRUE(link(f, "TREE/bin/loop", "loop"));
        EXPECT_TRUE(link(f, "TREE/bin/out", outside.string()));
        EXPECT_TRUE(link(f, "TREE/bin/retarget", "../file.txt"));
        for (auto const& name : kHeldNames)
            f.write("TREE/names/" + name, "1", kTime);
        for (auto const& name : kRefusedNames)
            f.write("TREE/names/" + name, "1", kTime);
    }

    RecorderFixture f;
    fs::path outside = f.machine.prefix() / "outside";
};

TEST_F(LinksAndNames, SnapshotBlockAndErrorLogAsAWhole)
{
    run(f, 8);
    auto snapshot = f.snapshot();
    EXPECT_EQ(folders_below(snapshot, "C:\\TREE\\"),
        (Lines { "C:\\TREE\\", "C:\\TREE\\bin\\", "C:\\TREE\\lib\\", "C:\\TREE\\names\\" }));
    auto lstat_size = [&](std::string const& relative) {
        return std::to_string(fs::read_symlink(f.machine.host(relative)).string().size());
    };
    Lines tree_files { "C:\\TREE\\*", "C:\\TREE\\file.txt", "5", kDate, "C:\\TREE\\bin\\*" };
    for (auto name : { "dangling", "loop", "out", "retarget", "to_lib", "tool" })
        tree_files.insert(tree_files.end(),
            { std::string("C:\\TREE\\bin\\") + name, lstat_size(std::string("TREE/bin/") + name), kDate });
    tree_files.insert(
        tree_files.end(), { "C:\\TREE\\lib\\*", "C:\\TREE\\lib\\lib.so", "1", kDate, "C:\\TREE\\names\\*" });
    // Listing order: ascending without regard to case, by bytes.
    for (auto name : { "a:b.3pm.gz", "pipe|", "q?", "quote\"d", "x<y>" })
        tree_files.insert(tree_files.end(), { std::string("C:\\TREE\\names\\") + name, "1", kDate });
    EXPECT_EQ(sections_below(snapshot, "C:\\TREE\\"), tree_files);

    // Between the runs: a link added in bin, one removed, one retargeted (its
    // size and date change), a name with "::" added.
    ASSERT_TRUE(link(f, "TREE/bin/cowthink", "tool", kTime + 3600));
    f.machine.remove("TREE/bin/dangling");
    fs::remove(f.machine.host("TREE/bin/retarget"));
    ASSERT_TRUE(link(f, "TREE/bin/retarget", "../lib/lib.so", kTime + 3600));
    f.write("TREE/names/Text::CharWidth.3pm.gz", "22", kTime + 3600);
    f.machine.remove("TREE/names/q?");
    run(f, 9);
    EXPECT_EQ(f.report(),
        (Lines { "*03-27-2001 @ 08:00:00", "DC:\\TREE\\bin\\cowthink", "DC:\\TREE\\names\\Text::CharWidth.3pm.gz",
            "EC:\\TREE\\bin\\dangling", "FC:\\TREE\\bin\\retarget",
            "GSize: 11 => 13      Date: " + kDate + " => " + kLater, "EC:\\TREE\\names\\q?" }));

    Lines log;
    for (int hour : { 8, 9 }) {
        for (auto name : { "back\\slash", "ctl<01>x", "del<7F>", "line<0A>break", "star*" }) {
            log.push_back(std::string("Name left out of the listing: C:\\TREE\\names\\") + name);
            log.push_back("03-27-2001 @ 0" + std::to_string(hour) + ":00:00");
        }
    }
    EXPECT_EQ(f.lines("ORNEX/Error.log"), log);

    // Nothing was read outside the drive: the link's target holds a file that
    // appears nowhere.
    for (auto file : { "ORNEX/Snapshot.dat", "ORNEX/Report.dat", "ORNEX/Error.log" })
        for (auto const& line : f.lines(file))
            EXPECT_EQ(line.find("secret-outside"), std::string::npos) << file << ": " << line;
}

TEST_F(LinksAndNames, CaseSiblingsAreTwoFolders)
{
    f.write("CASE/B/g.txt", "1", kTime);
    f.write("CASE/b/h.txt", "22", kTime);
    f.write("CASE/B/x.txt", "1", kTime);
    run(f, 8);
    EXPECT_EQ(sections_below(f.snapshot(), "C:\\CASE\\"),
        (Lines { "C:\\CASE\\*", "C:\\CASE\\B\\*", "C:\\CASE\\B\\g.txt", "1", kDate, "C:\\CASE\\B\\x.txt", "1", kDate,
            "C:\\CASE\\b\\*", "C:\\CASE\\b\\h.txt", "2", kDate }));
    f.machine.remove("CASE/B/x.txt");
    f.write("CASE/b/new.txt", "3", kTime);
    f.write("CASE/b/h.txt", "333", kTime + 3600);
    run(f, 9);
    EXPECT_EQ(f.report(),
        (Lines { "*03-27-2001 @ 08:00:00", "DC:\\CASE\\b\\new.txt", "EC:\\CASE\\B\\x.txt", "FC:\\CASE\\b\\h.txt",
            "GSize: 2 => 3      Date: " + kDate + " => " + kLater }));
    // One sibling goes: it alone is removed, with its files.
    fs::remove_all(f.machine.host("CASE/b"));
    f.write("CASE/B/b.txt", "1", kTime);
    run(f, 10);
    EXPECT_EQ(f.lines("ORNEX/Report.dat").back(), "EC:\\CASE\\b\\new.txt");
    auto report = f.report();
    EXPECT_EQ(between(report, "*03-27-2001 @ 09:00:00", "EC:\\CASE\\b\\h.txt"),
        (Lines { "*03-27-2001 @ 09:00:00", "BC:\\CASE\\b\\", "DC:\\CASE\\B\\b.txt" }));
}

} // namespace
