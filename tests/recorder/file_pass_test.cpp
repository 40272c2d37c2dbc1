#include "tests/recorder/detection_fixture.h"

#include <fstream>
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
