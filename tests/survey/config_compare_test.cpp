/*
 * Checks the comparison of a stored copy of a startup or settings file with the current one, from
 * bare line lists up to files on a throw-away drive C. The helpers build line lists and the exact
 * records expected, so that a test can compare a whole written block: a Y line with the path, the
 * records, and a Z line. The first tests call compare_config_lines() directly; the
 * ConfigCompareFile tests go through a reader in which the stored copy ends at a marker line. A
 * recurring shape is the pair of lists that makes the comparison give up and list both files
 * instead.
 */
#include "survey/config_compare.h"

#include "tests/support/machine_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using survey::ConfigBlockWriter;
using survey::ConfigDiff;
using Lines = std::vector<std::string>;

namespace {

constexpr char kAutoexec[] = "C:\\autoexec.bat";
constexpr char kConfigSys[] = "C:\\config.sys";
constexpr char kWinIni[] = "C:\\WINDOWS\\WIN.INI";

// Collects what the recorder's form writes and how often it lets events run.
struct Recording {
    Lines written;
    int pumps = 0;
    // Both functions keep a pointer to this Recording, so it must stay in place for as long as the
    // writer is used.
    survey::ConfigBlockWriter output()
    {
        return { [this](std::string_view line) { written.emplace_back(line); }, [this] { ++pumps; } };
    }
};

// Both ends count: numbered("OLDLINE", 9, 10) gives OLDLINE09 and OLDLINE10. Without the zero,
// OLDLINE1 would be contained in OLDLINE10 and could be reported as changed instead of removed.
// The padding serves numbers up to 99.
Lines numbered(std::string_view stem, int from, int to)
{
    Lines lines;
    // Two digits, so that no line is contained in another.
    for (int i = from; i <= to; ++i)
        lines.push_back(std::string(stem) + (i < 10 ? "0" : "") + std::to_string(i));
    return lines;
}

Lines join(Lines a, Lines const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A comparison without records writes no block at all, so tests expect an empty list there instead
// of block(path, {}).
Lines block(std::string_view path, Lines const& records)
{
    Lines lines { "Y" + std::string(path) };
    lines.insert(lines.end(), records.begin(), records.end());
    lines.push_back("Z" + std::string(path));
    return lines;
}

// The default heading is the one for a line removed during the step-by-step pass. Stored lines
// left over for the end pass get a heading without "was", which those cases pass in.
Lines removed_records(Lines const& lines, std::string_view framing = "----Following line was removed----")
{
    Lines records;
    for (auto const& line : lines) {
        records.emplace_back(framing);
        records.push_back(line);
    }
    return records;
}

Lines added_records(Lines const& lines)
{
    Lines records;
    for (auto const& line : lines) {
        records.emplace_back("----Following line was added----");
        records.push_back(line);
    }
    return records;
}

// The ten-line shape that gives up: the 10th stored line became the first
// current line, every other line distinct.
Lines give_up_old(int n)
{
    return numbered("OLDLINE", 1, n);
}
// Has n lines like its old twin: for n = 10, OLDLINE10 followed by NEWENTRY02 to NEWENTRY10. Only
// the first is found in the stored list, and only at its end, which pushes the old position n - 1
// ahead.
Lines give_up_new(int n)
{
    return join(numbered("OLDLINE", n, n), numbered("NEWENTRY", 2, n));
}

// Numbers count from 1 up to the longer list, with two entries each. Where one list is shorter its
// entry is an empty string: 10 old and 11 new lines give 22 entries, the 21st empty.
Lines listing(Lines const& old_lines, Lines const& new_lines)
{
    Lines entries;
    auto max = std::max(old_lines.size(), new_lines.size());
    for (std::size_t k = 1; k <= max; ++k) {
        entries.push_back(k <= old_lines.size() ? "Old " + std::to_string(k) + ": " + old_lines[k - 1] : "");
        entries.push_back(k <= new_lines.size() ? "New " + std::to_string(k) + ": " + new_lines[k - 1] : "");
    }
    return entries;
}

} // namespace

TEST(ConfigCompare, RulesAndEndPassesGiveTheReportedBlock)
{
    struct Case {
        char const* name;
        Lines old_lines, new_lines;
        Lines written; // the whole block, or nothing
        std::size_t changed, removed, added;
    };
    Lines const dos { "@ECHO OFF", "PROMPT $P$G", "LH MOUSE", "PATH C:\\DOS" };
    // The headings tell the rules apart: rules b and c write "----Line----" and "----changed
    // to----", rule g the same words without dashes. Swapping the two lists does not simply swap
    // the result: an empty line is passed over when inserted but reported when removed.
    std::vector<Case> cases = {
        { "identical", dos, dos, {}, 0, 0, 0 },
        { "identical ignoring case", dos, { "@echo off", "prompt $p$g", "lh mouse", "path c:\\dos" }, {}, 0, 0, 0 },
        { "current file deleted: end removals in order", dos, {},
            block(kAutoexec, removed_records(dos, "----Following line removed----")), 0, 4, 0 },
        { "file created: every line added in order", {}, dos, block(kAutoexec, added_records(dos)), 0, 0, 4 },
        { "line inserted in the middle", dos, { "@ECHO OFF", "LH DOSKEY", "PROMPT $P$G", "LH MOUSE", "PATH C:\\DOS" },
            block(kAutoexec, added_records({ "LH DOSKEY" })), 0, 0, 1 },
        { "line deleted in the middle", dos, { "@ECHO OFF", "LH MOUSE", "PATH C:\\DOS" },
            block(kAutoexec, removed_records({ "PROMPT $P$G" })), 0, 1, 0 },
        { "rule b: same key, value changed", { "FILES=30", "BUFFERS=20" }, { "files=40", "BUFFERS=20" },
            block(kAutoexec, { "----Line----", "FILES=30", "----changed to----", "files=40" }), 1, 0, 0 },
        { "rule c: an extra word at the end", { "LH MOUSE", "PATH C:\\DOS" }, { "LH MOUSE /Y", "PATH C:\\DOS" },
            block(kAutoexec, { "----Line----", "LH MOUSE", "----changed to----", "LH MOUSE /Y" }), 1, 0, 0 },
        { "rule c: the new line is contained in the old", { "LH MOUSE /Y" }, { "mouse" },
            block(kAutoexec, { "----Line----", "LH MOUSE /Y", "----changed to----", "mouse" }), 1, 0, 0 },
        { "rule g: replaced in place", { "@ECHO OFF", "LH MOUSE", "PATH C:\\DOS" },
            { "@ECHO OFF", "VER", "PATH C:\\DOS" }, block(kAutoexec, { "Line", "LH MOUSE", "changed to", "VER" }), 1, 0,
            0 },
        { "empty line inserted: not reported by rule d", { "@ECHO OFF", "LH MOUSE" }, { "@ECHO OFF", "", "LH MOUSE" },
            {}, 0, 0, 0 },
        { "empty line removed: reported by rule e", { "@ECHO OFF", "", "LH MOUSE" }, { "@ECHO OFF", "LH MOUSE" },
            block(kAutoexec, removed_records({ "" })), 0, 1, 0 },
        { "appended line equal to an earlier stored line", dos, join(dos, { "prompt $p$g" }), {}, 0, 0, 0 },
        { "trailing stored line equal to a current line", join(dos, { "@ECHO OFF" }), dos, {}, 0, 0, 0 },
        { "end pass 1 reports a new line found nowhere", dos, join(dos, { "VER" }),
            block(kAutoexec, added_records({ "VER" })), 0, 0, 1 },
        { "end pass 2 reports a stored line found nowhere", join(dos, { "VER" }), dos,
            block(kAutoexec, removed_records({ "VER" }, "----Following line removed----")), 0, 1, 0 },
        // Rule d moves the new position two ahead, so the last steps read an
        // empty new slot and rule g reports the stored lines as changed to "".
        { "positions past the last new line", { "AAA", "BBB", "CCC" }, { "XXX", "YYY", "AAA" },
            block(kAutoexec,
                join(added_records({ "XXX", "YYY" }),
                    { "Line", "BBB", "changed to", "", "Line", "CCC", "changed to", "" })),
            2, 0, 2 },
        { "11-line twin does not give up: rule f adds the rest", give_up_old(11), give_up_new(11),
            block(kAutoexec,
                join(removed_records(numbered("OLDLINE", 1, 10)), added_records(numbered("NEWENTRY", 2, 11)))),
            0, 10, 10 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Recording rec;
        auto out = rec.output();
        survey::ConfigDiff diff = survey::compare_config_lines(kAutoexec, c.old_lines, c.new_lines, &out);
        EXPECT_EQ(rec.written, c.written);
        EXPECT_EQ(diff.status, survey::ConfigDiffStatus::Compared);
        EXPECT_EQ(diff.changed_old.size(), c.changed);
        EXPECT_EQ(diff.changed_new.size(), c.changed);
        EXPECT_EQ(diff.removed.size(), c.removed);
        EXPECT_EQ(diff.added.size(), c.added);
        // Without an output the outcome is the same.
        survey::ConfigDiff quiet = survey::compare_config_lines(kAutoexec, c.old_lines, c.new_lines, nullptr);
        EXPECT_EQ(quiet.changed_old, diff.changed_old);
        EXPECT_EQ(quiet.changed_new, diff.changed_new);
        EXPECT_EQ(quiet.removed, diff.removed);
        EXPECT_EQ(quiet.added, diff.added);
    }
}

TEST(ConfigCompare, ChangedPairsAndListsHoldTheLinesInOrderFound)
{
    // XXX and YYY are added before AAA is matched. The current list ends there, so BBB and CCC
    // pair with empty strings, which keeps the two changed lists the same length.
    survey::ConfigDiff diff
        = survey::compare_config_lines(kWinIni, { "AAA", "BBB", "CCC" }, { "XXX", "YYY", "AAA" }, nullptr);
    EXPECT_EQ(diff.added, (Lines { "XXX", "YYY" }));
    EXPECT_EQ(diff.changed_old, (Lines { "BBB", "CCC" }));
    EXPECT_EQ(diff.changed_new, (Lines { "", "" }));
}

TEST(ConfigCompare, GivesUpWhereThePassRunsPastATable)
{
    struct Case {
        char const* name;
        Lines old_lines, new_lines;
        Lines records_before_listing;
    };
    // The first match shifts one list's position, and the shift stays. With 10 lines it is 9, so
    // step 2 needs slot 2 + 9 = 11 of a table of 10. The 11-line twin in the test above shifts by
    // 10, but its table reaches slot 21, just enough for step 11. With 12 lines the shift is 11
    // and step 11 needs slot 22.
    std::vector<Case> cases = {
        // Step 1 removes stored lines 1 to 9; step 2 needs old slot 11.
        { "old table", give_up_old(10), give_up_new(10), removed_records(numbered("OLDLINE", 1, 9)) },
        // Step 1 adds current lines 1 to 9; step 2 needs new slot 11.
        { "new table", join({ "FIRST" }, numbered("OLDLINE", 2, 10)), join(numbered("NEWENTRY", 1, 9), { "FIRST" }),
            added_records(numbered("NEWENTRY", 1, 9)) },
        // 12 lines: the table grown at the 11th line to slot 21 is passed at step 11.
        { "grown old table", give_up_old(12), give_up_new(12),
            join(removed_records(numbered("OLDLINE", 1, 11)), added_records(numbered("NEWENTRY", 2, 10))) },
        // Lists of different lengths: missing entries stay empty but count.
        { "lengths differ", give_up_old(10), join(give_up_new(10), { "EXTRA" }),
            removed_records(numbered("OLDLINE", 1, 9)) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Recording rec;
        auto out = rec.output();
        survey::ConfigDiff diff = survey::compare_config_lines(kConfigSys, c.old_lines, c.new_lines, &out);
        auto entries = listing(c.old_lines, c.new_lines);
        EXPECT_EQ(diff.status, survey::ConfigDiffStatus::GaveUp);
        // What the pass had found is dropped from the outcome: the changed and removed lists are
        // empty, and added carries the listing of both files, empty entries included.
        EXPECT_TRUE(diff.changed_old.empty());
        EXPECT_TRUE(diff.changed_new.empty());
        EXPECT_TRUE(diff.removed.empty());
        EXPECT_EQ(diff.added, entries);
        // Records written before the give-up stay in the block; the listing follows them without
        // its empty entries.
        Lines written_listing;
        for (auto const& e : entries) {
            if (!e.empty())
                written_listing.push_back(e);
        }
        EXPECT_EQ(rec.written, block(kConfigSys, join(c.records_before_listing, written_listing)));
    }
}

TEST(ConfigCompare, BootMenuStatus)
{
    struct Case {
        char const* path;
        Lines old_lines, new_lines;
        survey::ConfigDiffStatus status;
    };
    Lines const plain { "@ECHO OFF" };
    auto const in_current = survey::ConfigDiffStatus::BootMenuInCurrentFile;
    auto const in_stored = survey::ConfigDiffStatus::BootMenuInStoredCopy;
    auto const none = survey::ConfigDiffStatus::Compared;
    // The whole line must match, ignoring case: "GOTO %CONFIG%" in autoexec.bat, "[MENU]" in
    // config.sys. A trailing space or the other file's word does not count, and with the line in
    // both lists the stored copy decides. The path is matched ignoring case as well.
    for (auto const& c : std::vector<Case> {
             { kAutoexec, plain, { "@ECHO OFF", "goto %Config%" }, in_current },
             { "c:\\AUTOEXEC.BAT", plain, { "@ECHO OFF", "GOTO %CONFIG%" }, in_current },
             { kAutoexec, { "@ECHO OFF", "GOTO %CONFIG%" }, plain, in_stored },
             { kAutoexec, { "GOTO %CONFIG%" }, { "GOTO %CONFIG%" }, in_stored },
             { kAutoexec, plain, { "[MENU]" }, none },
             { kAutoexec, plain, { "GOTO %CONFIG% " }, none },
             { kConfigSys, plain, { "[menu]" }, in_current },
             { kConfigSys, { "[MENU]" }, { "[MENU]" }, in_stored },
             { kConfigSys, plain, { "GOTO %CONFIG%" }, none },
             { kWinIni, { "[MENU]" }, { "GOTO %CONFIG%" }, none },
         }) {
        // Each case needs at least one current line, as back() on an empty list is undefined.
        SCOPED_TRACE(std::string(c.path) + " " + c.new_lines.back());
        EXPECT_EQ(survey::compare_config_lines(c.path, c.old_lines, c.new_lines, nullptr).status, c.status);
    }
    // A give-up overrides the boot-menu status.
    auto old_lines = join({ "GOTO %CONFIG%" }, numbered("OLDLINE", 2, 10));
    EXPECT_EQ(survey::compare_config_lines(kAutoexec, old_lines, give_up_new(10), nullptr).status,
        survey::ConfigDiffStatus::GaveUp);
}

TEST(ConfigCompare, LetsEventsRunAtEveryStepEndPassComparisonAndListingNumber)
{
    // Steps let events run once each. In the end passes only an unequal comparison does, since a
    // match ends the search at once. In the "end pass 2" case C costs two and A one, so with the
    // two steps the count is 5.
    struct Case {
        char const* name;
        Lines old_lines, new_lines;
        int pumps;
    };
    for (auto const& c : std::vector<Case> {
             { "three equal steps", { "A", "B", "C" }, { "A", "B", "C" }, 3 },
             // 1 step; end pass 1: "B" against 1 old line, unequal; "A" equal at once.
             { "end pass 1", { "A" }, { "A", "B", "A" }, 1 + 1 },
             // 2 steps; end pass 2: "C" against 2 new lines, unequal; "A" equal at the 2nd.
             { "end pass 2", { "B", "A", "C", "A" }, { "B", "A" }, 2 + 3 },
             // 2 steps, then 10 listing numbers.
             { "give-up", give_up_old(10), give_up_new(10), 2 + 10 },
         }) {
        SCOPED_TRACE(c.name);
        Recording rec;
        auto out = rec.output();
        (void)survey::compare_config_lines(kWinIni, c.old_lines, c.new_lines, &out);
        EXPECT_EQ(rec.pumps, c.pumps);
    }
}

class ConfigCompareFile : public ::testing::Test {
protected:
    testing_support::MachineFixture machine;

    static platform::TextReader snapshot(std::string bytes)
    {
        return platform::TextReader::from_bytes(std::move(bytes));
    }
};

TEST_F(ConfigCompareFile, ReadsThroughTheMarkerWhateverTheEndings)
{
    struct Case {
        char const* name;
        std::string current; // bytes of C:\autoexec.bat, or nothing: no file
        bool exists;
        std::string stored; // the stored copy with its marker and a following line
        Lines written;
    };
    // Written in another letter case than the marker the test asks for, so finding it must not
    // depend on case.
    std::string const marker_then_next = "*end AUTOEXEC.bat*\r\nC:\\config.sys-copy\r\n";
    std::string const long_line(200000, 'x');
    // The lengths 5 and 3 are needed because a string made from a plain literal would end at the
    // NUL. The very long lines are equal on both sides, so just the line with the NUL is reported.
    std::vector<Case> cases = {
        { "CR LF against LF and lone CR", "@ECHO OFF\nLH MOUSE\rPATH C:\\DOS", true,
            "@ECHO OFF\r\nLH MOUSE\r\nPATH C:\\DOS\r\n" + marker_then_next, {} },
        { "missing current file", "", false, "@ECHO OFF\r\nVER\r\n" + marker_then_next,
            block(kAutoexec, removed_records({ "@ECHO OFF", "VER" }, "----Following line removed----")) },
        { "empty stored copy", "@ECHO OFF\r\n", true, marker_then_next,
            block(kAutoexec, added_records({ "@ECHO OFF" })) },
        { "NUL bytes and a very long line kept verbatim", std::string("A\0B\r\n", 5) + long_line + "\r\n", true,
            std::string("A\0C\r\n", 5) + long_line + "\r\n" + marker_then_next,
            block(kAutoexec, { "Line", std::string("A\0C", 3), "changed to", std::string("A\0B", 3) }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one drive, so the file of the case before must go.
        machine.remove("autoexec.bat");
        if (c.exists)
            machine.write("autoexec.bat", c.current);
        auto reader = snapshot(c.stored);
        Recording rec;
        auto result = survey::compare_config_file(kAutoexec, "*END AUTOEXEC.BAT*", reader, rec.output());
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(rec.written, c.written);
        // The reader must stand right after the marker, so that the caller can go on with what
        // follows the stored copy.
        EXPECT_EQ(reader.read_line(), std::optional<std::string>("C:\\config.sys-copy"));
        EXPECT_GT(rec.pumps, 0);
    }
}

TEST_F(ConfigCompareFile, LoadingFailuresLeaveTheStreamAfterTheMarker)
{
    std::string many;
    for (int i = 0; i < 32768; ++i)
        many += "L" + std::to_string(i) + "\r\n";
    std::string const marker = "*END CONFIG.SYS*\r\nNEXT\r\n";
    struct Case {
        char const* name;
        std::string current, stored;
        int error;
        bool next_follows;
    };
    for (auto const& c : std::vector<Case> {
             { "stored copy without its marker", "FILES=30\r\n", "FILES=30\r\n*END AUTOEXEC.BAT*\r\n", 62, false },
             { "current file of 32,768 lines", many, "FILES=30\r\n" + marker, 6, true },
             { "stored copy of 32,768 lines", "FILES=30\r\n", many + marker, 6, true },
         }) {
        SCOPED_TRACE(c.name);
        machine.write("config.sys", c.current);
        auto reader = snapshot(c.stored);
        Recording rec;
        auto result = survey::compare_config_file(kConfigSys, "*END CONFIG.SYS*", reader, rec.output());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().number, c.error);
        // A loading failure leaves no trace in the output, not even the Y line.
        EXPECT_TRUE(rec.written.empty());
        // A current file that is too long still has its stored copy read through the marker;
        // otherwise the next read would start among this copy's lines.
        if (c.next_follows) {
            EXPECT_EQ(reader.read_line(), std::optional<std::string>("NEXT"));
        }
    }
    // 32,767 lines are still compared.
    std::string most;
    for (int i = 0; i < 32767; ++i)
        most += "L" + std::to_string(i) + "\r\n";
    machine.write("config.sys", most);
    // The same bytes on both sides: the longest list allowed compares as equal, and so no block is
    // written.
    auto reader = snapshot(most + marker);
    Recording rec;
    auto result = survey::compare_config_file(kConfigSys, "*END CONFIG.SYS*", reader, rec.output());
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(rec.written.empty());
}

TEST_F(ConfigCompareFile, ViewerFormShowsItsProgressAndWritesNothing)
{
    machine.write("autoexec.bat", "@ECHO OFF\r\nVER\r\n");
    std::string const p = kAutoexec;
    Lines activities, doing_what;
    int pumps = 0;
    // The viewer's form takes three callbacks instead of a writer: the current activity, the
    // overall task, and a chance to let events run. They refer to the local variables above, which
    // must outlive both comparisons.
    survey::ComparisonProgress progress {
        [&](std::string const& t) { activities.push_back(t); },
        [&](std::string const& t) { doing_what.push_back(t); },
        [&] { ++pumps; },
    };
    auto reader = snapshot("@ECHO OFF\r\n*END AUTOEXEC.BAT*\r\n");
    auto result = survey::compare_config_file_quietly(p, "*END AUTOEXEC.BAT*", reader, progress);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->added, (Lines { "VER" }));
    EXPECT_EQ(doing_what, (Lines { "Finding changes to " + p }));
    EXPECT_EQ(pumps, 1);
    // The whole sequence is compared, so wording, spacing, order and repeats all count. The empty
    // text at the end clears the activity shown.
    EXPECT_EQ(activities,
        (Lines { "comparing old and new " + p, "reading in current" + p, "loading old " + p, "loading old " + p,
            "comparing old and new " + p, "finding lines added at end of new " + p, "" }));

    // After a give-up the activity is emptied too, and the listing is the outcome.
    std::string old_bytes, new_bytes;
    for (auto const& l : give_up_old(10))
        old_bytes += l + "\r\n";
    for (auto const& l : give_up_new(10))
        new_bytes += l + "\r\n";
    machine.write("autoexec.bat", new_bytes);
    activities.clear();
    auto reader2 = snapshot(old_bytes + "*END AUTOEXEC.BAT*\r\n");
    auto gave_up = survey::compare_config_file_quietly(p, "*END AUTOEXEC.BAT*", reader2, progress);
    ASSERT_TRUE(gave_up.ok());
    EXPECT_EQ(gave_up->status, survey::ConfigDiffStatus::GaveUp);
    EXPECT_EQ(gave_up->added, listing(give_up_old(10), give_up_new(10)));
    EXPECT_EQ(activities.back(), "");
    // The give-up ends the comparison before its end passes, so the text shown for the second of
    // them must not appear.
    EXPECT_EQ(std::count(activities.begin(), activities.end(), "finding lines deleted from end of old " + p), 0);
}
