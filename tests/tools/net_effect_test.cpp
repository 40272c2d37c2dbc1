// The net effect of a span, read from a ReportFile as the viewer reads it.

#include "tools/report/net_effect.h"

#include "survey/report_file.h"
#include "tests/support/machine_fixture.h"
#include "viewer/reports/period_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Headers as they stand in the report. The run names that read_period takes and returns lack the
// leading "*", hence the substr(1) and + 1 further down.
constexpr char kRun1[] = "*01-01-2001 @ 08:00:00";
constexpr char kRun2[] = "*01-02-2001 @ 08:00:00";
constexpr char kRun3[] = "*01-03-2001 @ 08:00:00";

std::string details(int old_size, int new_size, char const* old_date, char const* new_date)
{
    // A size below zero follows the sign directly and others get a blank first, so sizes 10 and -1
    // give "Size: 10 =>-1".
    auto sized = [](int size) { return size < 0 ? std::to_string(size) : " " + std::to_string(size); };
    return "Size:" + sized(old_size) + " =>" + sized(new_size) + "      Date: " + old_date + " => " + new_date;
}

struct NetLists {
    // The empty initializers let a case name just the lists it expects to be filled. In changed,
    // each file takes three strings in a row, so two changed files make six.
    Lines new_folders {}, deleted_folders {}, new_files {}, deleted_files {},
        changed {}; // changed: path, details, count
    bool operator==(NetLists const&) const = default;
};

// GoogleTest finds this by its name and the argument's type, and uses it to print both sides of a
// failed comparison by list.
void PrintTo(NetLists const& lists, std::ostream* out)
{
    auto print = [out](char const* name, Lines const& lines) {
        *out << name << ":";
        for (auto const& line : lines)
            *out << " [" << line << "]";
        *out << "\n";
    };
    print("new folders", lists.new_folders);
    print("deleted folders", lists.deleted_folders);
    print("new files", lists.new_files);
    print("deleted files", lists.deleted_files);
    print("changed", lists.changed);
}

NetLists net_of(Lines const& report_lines)
{
    auto reader = survey::ReportFileReader::from_bytes(testing_support::crlf(report_lines));
    viewer::SpanRuns runs;
    // No run has the name given as the end, so the span goes from the first run to the end of the
    // report, and changes in the third run count too.
    auto lists = viewer::read_period(reader, std::string(kRun1).substr(1), "no such run", &runs);
    EXPECT_TRUE(lists.ok());
    auto net = tools::net_effect(lists.value(), runs);
    NetLists shown { net.lists.new_folders, net.lists.deleted_folders, net.lists.new_files, net.lists.deleted_files,
        {} };
    for (std::size_t i = 0; i < net.lists.changed_files.size(); ++i) {
        shown.changed.push_back(net.lists.changed_files[i].path);
        shown.changed.push_back(net.lists.changed_files[i].details);
        // changes runs parallel to changed_files; at() throws if it is shorter, where plain
        // indexing would read past its end.
        shown.changed.push_back(std::to_string(net.changes.at(i)));
    }
    return shown;
}

TEST(NetEffect, KeepsWhatChangedBetweenTheSpansEnds)
{
    // The three details lines form a chain, the new size and date of one being the old ones of the
    // next. Joined, they go from 10 to 35 and from the first old date to the last new one.
    auto const g1 = "G" + details(10, 20, "01/01/2001 07:00:00 UTC", "01/01/2001 09:00:00 UTC");
    auto const g2 = "G" + details(20, 20, "01/01/2001 09:00:00 UTC", "01/02/2001 09:00:00 UTC");
    auto const g3 = "G" + details(20, 35, "01/02/2001 09:00:00 UTC", "01/03/2001 09:00:00 UTC");
    struct Case {
        char const* name;
        Lines report;
        NetLists expected;
    };
    // A path matches its exact spelling first and another case after that. Removing "ab.txt"
    // therefore cancels an added "Ab.txt" when it stands alone, but with both present, removing
    // "Ab.txt" leaves "ab.txt" as new. A file removed and added again counts as one change with -1
    // for what its records do not tell, so a change from 10 followed by both gives 10 => -1 and a
    // count of 2. A folder that came and went takes along paths under its exact spelling, up to
    // the backslash: "c:\TMPX\b.txt" and "c:\tmp\e.txt" stay.
    Case const cases[] = {
        { "added then removed", { kRun1, "Dc:\\DATA\\tmp.txt", kRun2, "Ec:\\DATA\\tmp.txt" }, {} },
        // The recorder keeps a file renamed only in letter case as one file, without a record.
        { "added, renamed in case, removed", { kRun1, "Dc:\\t\\Ab.txt", kRun3, "Ec:\\t\\ab.txt" }, {} },
        { "removed and added again in another case", { kRun1, "Ec:\\t\\Ab.txt", kRun2, "Dc:\\t\\ab.txt" },
            { .changed = { "c:\\t\\ab.txt", "Size:-1 =>-1      Date: -1 => -1", "1" } } },
        { "twins in another case stay two files",
            { kRun1, "Dc:\\t\\Ab.txt", kRun2, "Dc:\\t\\ab.txt", kRun3, "Ec:\\t\\Ab.txt" },
            { .new_files = { "c:\\t\\ab.txt" } } },
        { "a folder in another case in the same run is another folder", { kRun1, "Ac:\\daTA\\", "Bc:\\Data\\" },
            { .new_folders = { "c:\\daTA\\" }, .deleted_folders = { "c:\\Data\\" } } },
        { "removed then added", { kRun1, "Ec:\\DATA\\cfg.txt", kRun2, "Dc:\\DATA\\cfg.txt" },
            { .changed = { "c:\\DATA\\cfg.txt", "Size:-1 =>-1      Date: -1 => -1", "1" } } },
        { "modified three times",
            { kRun1, "Fc:\\DATA\\log.txt", g1, kRun2, "Fc:\\DATA\\log.txt", g2, kRun3, "Fc:\\DATA\\log.txt", g3 },
            { .changed = { "c:\\DATA\\log.txt", details(10, 35, "01/01/2001 07:00:00 UTC", "01/03/2001 09:00:00 UTC"),
                  "3" } } },
        { "modified once keeps its details line", { kRun1, "Fc:\\DATA\\log.txt", g1 },
            { .changed = { "c:\\DATA\\log.txt", g1.substr(1), "1" } } },
        { "a folder added and removed, with its files",
            { kRun1, "Ac:\\TMP\\", "Ac:\\TMP\\SUB\\", "Cc:\\TMP\\a.txt", "Cc:\\TMP\\SUB\\b.txt", kRun2,
                "Fc:\\TMP\\a.txt", g1, kRun3, "Bc:\\TMP\\", "Bc:\\TMP\\SUB\\" },
            {} },
        { "a folder that came and went takes what lies under it, and nothing beside it",
            { kRun1, "Ac:\\TMP\\", "Dc:\\TMP\\a.txt", "Dc:\\TMP\\SUB\\d.txt", "Dc:\\TMPX\\b.txt", "Dc:\\TM\\c.txt",
                "Dc:\\tmp\\e.txt", kRun2, "Bc:\\TMP\\" },
            { .new_files = { "c:\\TMPX\\b.txt", "c:\\TM\\c.txt", "c:\\tmp\\e.txt" } } },
        { "a file of a new folder removed again",
            { kRun1, "Ac:\\APP\\", "Cc:\\APP\\setup.exe", "Cc:\\APP\\app.exe", kRun2, "Ec:\\APP\\setup.exe" },
            { .new_folders = { "c:\\APP\\" }, .new_files = { "*c:\\APP\\app.exe" } } },
        { "added then changed stays added", { kRun1, "Dc:\\DATA\\new.txt", kRun2, "Fc:\\DATA\\new.txt", g1 },
            { .new_files = { "c:\\DATA\\new.txt" } } },
        { "changed then removed is removed", { kRun1, "Fc:\\DATA\\old.txt", g1, kRun2, "Ec:\\DATA\\old.txt" },
            { .deleted_files = { "c:\\DATA\\old.txt" } } },
        { "changed, removed and added again",
            { kRun1, "Fc:\\DATA\\doc.txt", g1, kRun2, "Ec:\\DATA\\doc.txt", kRun3, "Dc:\\DATA\\doc.txt" },
            { .changed = { "c:\\DATA\\doc.txt", details(10, -1, "01/01/2001 07:00:00 UTC", "-1"), "2" } } },
        { "a folder removed and added again is neither",
            { kRun1, "Bc:\\OLD\\", "Ec:\\OLD\\x.txt", kRun2, "Ac:\\OLD\\", "Cc:\\OLD\\x.txt" },
            { .changed = { "c:\\OLD\\x.txt", "Size:-1 =>-1      Date: -1 => -1", "1" } } },
        { "the same change in one run only is left alone",
            { kRun1, "Ac:\\NEW\\", "Bc:\\GONE\\", "Cc:\\NEW\\n.txt", "Dc:\\DATA\\d.txt", "Ec:\\GONE\\g.txt" },
            { .new_folders = { "c:\\NEW\\" },
                .deleted_folders = { "c:\\GONE\\" },
                .new_files = { "*c:\\NEW\\n.txt", "c:\\DATA\\d.txt" },
                .deleted_files = { "c:\\GONE\\g.txt" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared in order, so the order of the paths in the result matters as well
        // as their presence.
        EXPECT_EQ(net_of(c.report), c.expected);
    }
}

TEST(NetEffect, LeavesTheConfigurationLinesAndInternetFilesAsListed)
{
    // The same file has a block in two runs, and a cache file lies in a folder that is added in
    // the second run and removed in the third.
    Lines report { kRun1, "YC:\\WINDOWS\\WIN.INI", "----Line----", "load=", "ZC:\\WINDOWS\\WIN.INI",
        "Dc:\\WINDOWS\\Temporary Internet Files\\a.gif", kRun2, "YC:\\WINDOWS\\WIN.INI", "----Line----", "load=app",
        "ZC:\\WINDOWS\\WIN.INI", "Ac:\\CACHE\\", "Cc:\\CACHE\\Temporary Internet Files\\b.gif", kRun3, "Bc:\\CACHE\\" };
    auto reader = survey::ReportFileReader::from_bytes(testing_support::crlf(report));
    viewer::SpanRuns runs;
    // The last run named belongs to the span: the removal of "c:\CACHE\" in it has to be seen for
    // the folder to cancel out.
    auto lists = viewer::read_period(reader, std::string(kRun1).substr(1), std::string(kRun3).substr(1), &runs);
    ASSERT_TRUE(lists.ok());
    EXPECT_EQ(runs.headers, (Lines { kRun1 + 1, kRun2 + 1, kRun3 + 1 }));
    auto net = tools::net_effect(lists.value(), runs);
    // Blocks of several runs are put one after the other in report order and not reduced to a net
    // change, so both "load=" and "load=app" remain.
    EXPECT_EQ(net.lists.config_changes[viewer::kWinIni].stored_lines,
        (Lines { "----Line----", "load=", "----Line----", "load=app" }));
    // The cache file of the folder that came and went goes with it.
    EXPECT_EQ(net.lists.internet_files, (Lines { "c:\\WINDOWS\\Temporary Internet Files\\a.gif" }));
    EXPECT_TRUE(net.lists.new_folders.empty());
    EXPECT_TRUE(net.lists.deleted_folders.empty());
}

} // namespace
