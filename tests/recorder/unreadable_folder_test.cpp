// A folder the recorder cannot read, run after run, as an ordinary user: it
// is passed over (its drive is walked on), its stored entries stay in the
// snapshot unchanged with no record, "Error.log" names it once per run, and
// once it can be read again what changed meanwhile is reported.

#include "recorder/detect_changes.h"
#include "tests/recorder/recorder_fixture.h"
#include "tests/support/ordinary_user.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using recorder_tests::RecorderFixture;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kTime = 985680000;

// The block the last run appended: from its header to the end.
Lines last_block(Lines const& report)
{
    auto header = std::find_if(
        report.rbegin(), report.rend(), [](std::string const& line) { return !line.empty() && line[0] == '*'; });
    return Lines(header.base() - 1, report.end());
}

Lines below(Lines const& snapshot, std::string const& folder)
{
    Lines out;
    for (auto const& line : snapshot)
        if (line.rfind(folder, 0) == 0)
            out.push_back(line);
    return out;
}

long passed_over_lines(RecorderFixture const& f)
{
    auto log = f.lines("ORNEX/Error.log");
    return std::count(log.begin(), log.end(), "Folder passed over: Permission denied: C:\\H\\LOCKED\\");
}

TEST(UnreadableFolder, IsPassedOverAndItsEntriesCarriedUntilItCanBeReadAgain)
{
    RecorderFixture f;
    f.write("H/LOCKED/file.txt", "1", kTime);
    f.write("H/LOCKED/SUB/in.txt", "2", kTime);
    f.write("ZZZ/z.txt", "z", kTime);
    auto locked = f.machine.host("H/LOCKED");
    bool ordinary = true;
    auto run = [&](int hour) {
        testing_support::OrdinaryUser user(f.machine.prefix());
        ordinary = ordinary && user.active();
        f.at(hour);
        recorder::detect_changes(f.fresh_state());
    };

    // The first run of all: the folder is named in the log and has no entries.
    fs::permissions(locked, fs::perms::none);
    run(8);
    if (!ordinary)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(passed_over_lines(f), 1);
    EXPECT_EQ(below(f.snapshot(), "C:\\H\\LOCKED\\"), (Lines { "C:\\H\\LOCKED\\", "C:\\H\\LOCKED\\*" }));
    EXPECT_EQ(below(f.snapshot(), "C:\\ZZZ\\"), (Lines { "C:\\ZZZ\\", "C:\\ZZZ\\*", "C:\\ZZZ\\z.txt" }));

    // Readable again: what it holds is new.
    fs::permissions(locked, fs::perms::owner_all);
    run(9);
    EXPECT_EQ(last_block(f.report()),
        (Lines { "*03-27-2001 @ 08:00:00", "AC:\\H\\LOCKED\\SUB\\", "CC:\\H\\LOCKED\\SUB\\in.txt",
            "DC:\\H\\LOCKED\\file.txt" }));
    auto readable = below(f.snapshot(), "C:\\H\\LOCKED\\");

    // Unreadable at two later runs: no record, the entries stay as they were,
    // one log line per run; the rest of the drive is compared as ever.
    fs::permissions(locked, fs::perms::none);
    f.write("ZZZ/new.txt", "n", kTime);
    run(10);
    EXPECT_EQ(last_block(f.report()), (Lines { "*03-27-2001 @ 09:00:00", "DC:\\ZZZ\\new.txt" }));
    EXPECT_EQ(below(f.snapshot(), "C:\\H\\LOCKED\\").size(), readable.size());
    run(11);
    EXPECT_EQ(last_block(f.report()), (Lines { "*03-27-2001 @ 10:00:00" }));
    auto carried = below(f.snapshot(), "C:\\H\\LOCKED\\");
    std::sort(carried.begin(), carried.end());
    std::sort(readable.begin(), readable.end());
    EXPECT_EQ(carried, readable);
    EXPECT_EQ(passed_over_lines(f), 3);

    // Changed while it could not be read; readable again: the changes are reported.
    f.write("H/LOCKED/file.txt", "grown", kTime + 3600);
    fs::remove(f.machine.host("H/LOCKED/SUB/in.txt"));
    f.write("H/LOCKED/SUB/later.txt", "3", kTime);
    fs::permissions(locked, fs::perms::owner_all);
    run(12);
    EXPECT_EQ(last_block(f.report()),
        (Lines { "*03-27-2001 @ 11:00:00", "DC:\\H\\LOCKED\\SUB\\later.txt", "FC:\\H\\LOCKED\\file.txt",
            "GSize: 1 => 5      Date: 03/27/2001 08:00:00 UTC => 03/27/2001 09:00:00 UTC",
            // in the snapshot's order: the carried subfolder stood after the walk's folders
            "EC:\\H\\LOCKED\\SUB\\in.txt" }));
    EXPECT_EQ(passed_over_lines(f), 3);
}

} // namespace
