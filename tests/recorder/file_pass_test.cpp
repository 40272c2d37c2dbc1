/*
 * Edits files between two runs and compares the whole block that results. D is a new file in a
 * known folder, C a file in a new folder, E a file that is gone, and F with its G line a changed
 * file; the settings decide which of them appear. The last test takes each case through both ways
 * of pairing stored entries with listed names, which must give the same block.
 */
#include "tests/recorder/detection_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace detection_tests;

TEST(FilePass, RecordsStandInTheirOrder)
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
    EXPECT_EQ(f.report(),
        (Lines { "*03-27-2001 @ 08:00:00", "DC:\\z.txt", "DC:\\DATA\\c.txt", "FC:\\DATA\\a.txt",
            "GSize: 1 => 2      Date: " + kDate + " => " + kLater, "EC:\\DATA\\b.txt", "EC:\\DATA\\d.txt" }));
    EXPECT_EQ(f.install_files(), kBetweenRuns);
}

TEST(FilePass, IgnoredTemporaryFilesAndFolders)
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

// With the date flag on, the date alone decides, so a new size under the same date gives nothing.
// With only the size flag, the size decides. An old value of -1 is unknown and never counts as
// changed, but the other value can still raise the record.
TEST(FilePass, SizeAndDateChangesFollowTheFlags)
{
    struct Case {
        char const* name;
        bool date_flag, size_flag;
        std::string old_size, old_date; // as the snapshot holds them ("" = as written)
        std::string new_bytes;
        std::int64_t new_time;
        Lines records;
    };
    // A known size has a space where an unknown one has its minus sign, hence "GSize: 3" here but
    // "GSize:-1" in the last case.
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
        // edit_entry overwrites both lines, so a value the case leaves empty is filled with the
        // true one: 3 bytes for abc, or kDate.
        if (!c.old_size.empty() || !c.old_date.empty()) {
            ASSERT_TRUE(edit_entry(
                f, "C:\\a.txt", c.old_size.empty() ? "3" : c.old_size, c.old_date.empty() ? kDate : c.old_date));
        }
        f.write("a.txt", c.new_bytes, c.new_time);
        run(f, 9);
        Lines expected { "*03-27-2001 @ 08:00:00" };
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(f.report(), expected);
    }
}

TEST(FilePass, InternetFilesWithoutTheFileItems)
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
            "FC:\\WINDOWS\\Temporary Internet Files\\page.htm",
            "GSize: 3 => 4      Date: " + kDate + " => " + kDate }));
}

namespace {

// The entries of one folder section in the opposite order: no longer the
// order of a listing, so the section is paired whole rather than name by
// name as it is read.
void reverse_section(RecorderFixture& f, std::string const& folder)
{
    auto lines = f.snapshot();
    auto header = std::find(lines.begin(), lines.end(), folder + "*");
    // A fatal assertion leaves only this helper; the test that called it carries on.
    ASSERT_NE(header, lines.end());
    // The section ends at the next line that closes with *, be it a folder header or another
    // marker. No path can be mistaken for one, since Windows forbids * in names.
    auto end = std::find_if(header + 1, lines.end(), [](std::string const& line) { return line.ends_with("*"); });
    std::vector<Lines> entries;
    for (auto it = header + 1; it != end; it += 3)
        entries.push_back({ it[0], it[1], it[2] });
    std::reverse(entries.begin(), entries.end());
    Lines section;
    for (auto const& entry : entries)
        section.insert(section.end(), entry.begin(), entry.end());
    // Entries a, b, c become c, b, a, each with its own size and date. The length is the same, so
    // the lines after the section stay where they were.
    std::copy(section.begin(), section.end(), header + 1);
    f.machine.write("ORNEX/Snapshot.dat", crlf(lines));
}

} // namespace

// Names that differ only in letter case pair exactly first, then with the
// first free name ignoring case in listing order, whether the section comes
// in listing order (paired as it is read) or not (paired whole).
TEST(FilePass, NamesThatDifferOnlyInCase)
{
    struct Case {
        char const* what;
        std::vector<char const*> before;
        std::function<void(RecorderFixture&)> change;
        Lines block; // after the run header
    };
    auto remove = [](RecorderFixture& f, char const* relative) { f.machine.remove(relative); };
    auto rename = [](RecorderFixture& f, char const* from, char const* to) {
        std::filesystem::rename(f.machine.host(from), f.machine.host(to));
    };
    // Twins such as B.txt and b.txt need a host file system that tells case apart; elsewhere both
    // writes would hit one file.
    for (auto const& c : {
             Case { "a file spelt anew is the same file", { "a.txt", "b.txt", "c.txt" },
                 [&](RecorderFixture& f) { rename(f, "DATA/b.txt", "DATA/B.TXT"); }, {} },
             Case { "twins stay apart", { "a.txt", "B.txt", "b.txt", "c.txt" },
                 [](RecorderFixture& f) { f.write("DATA/b.txt", "22", kTime + 3600); },
                 { "FC:\\DATA\\b.txt", "GSize: 1 => 2      Date: " + kDate + " => " + kLater } },
             Case { "the twin that sorts first goes", { "a.txt", "B.txt", "b.txt", "c.txt" },
                 [&](RecorderFixture& f) { remove(f, "DATA/B.txt"); }, { "EC:\\DATA\\B.txt" } },
             Case { "the twin that sorts last goes", { "a.txt", "B.txt", "b.txt", "c.txt" },
                 [&](RecorderFixture& f) { remove(f, "DATA/b.txt"); }, { "EC:\\DATA\\b.txt" } },
             Case { "a twin made beside an old file is new", { "a.txt", "b.txt", "c.txt" },
                 [](RecorderFixture& f) { f.write("DATA/B.txt", "1", kTime); }, { "DC:\\DATA\\B.txt" } },
             Case { "an exact name is never taken by a fold", { "README", "readme", "z.txt" },
                 [&](RecorderFixture& f) {
                     // README still pairs with its exact name. The old readme has none left and
                     // takes ReadMe, the one free name that matches ignoring case; the record
                     // keeps the old spelling.
                     rename(f, "DATA/readme", "DATA/ReadMe");
                     f.write("DATA/ReadMe", "22", kTime + 3600);
                 },
                 { "FC:\\DATA\\readme", "GSize: 1 => 2      Date: " + kDate + " => " + kLater } },
             Case { "new files before, among and after the old ones", { "b.txt", "d.txt" },
                 [](RecorderFixture& f) {
                     for (auto name : { "DATA/a.txt", "DATA/c.txt", "DATA/e.txt" })
                         f.write(name, "1", kTime);
                 },
                 { "DC:\\DATA\\a.txt", "DC:\\DATA\\c.txt", "DC:\\DATA\\e.txt" } },
             Case { "an entry of another folder among them is asked about", { "a.txt", "b.txt", "c.txt" },
                 [](RecorderFixture& f) {
                     // C:\gone.txt is put into the section of C:\DATA\, where no listed name can
                     // match it, and is reported because no such file exists. Its three lines form
                     // a whole entry, which keeps the following ones aligned.
                     auto lines = f.snapshot();
                     auto at = std::find(lines.begin(), lines.end(), "C:\\DATA\\b.txt");
                     lines.insert(at, { "C:\\gone.txt", "1", kDate });
                     f.machine.write("ORNEX/Snapshot.dat", crlf(lines));
                 },
                 { "EC:\\gone.txt" } },
         }) {
        for (bool reversed : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", section in another order" : ""));
            RecorderFixture f;
            for (auto name : c.before)
                f.write(std::string("DATA/") + name, "1", kTime);
            run(f, 8);
            // The reversal has to fall between the run that writes the snapshot and the run that
            // reads it.
            if (reversed)
                reverse_section(f, "C:\\DATA\\");
            c.change(f);
            run(f, 9);
            Lines block { "*03-27-2001 @ 08:00:00" };
            block.insert(block.end(), c.block.begin(), c.block.end());
            EXPECT_EQ(f.report(), block);
        }
    }
}
