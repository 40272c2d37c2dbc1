// Reading the change records of a span of previous runs into ChangeLists.

#include "tests/support/machine_fixture.h"
#include "viewer/reports/period_reading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using Lines = std::vector<std::string>;

// A ChangeLists flattened into plain strings, so that one comparison with the defaulted operator==
// covers all of the lists and a failure can be traced to text. In changed, a path and its details
// stand as two neighbouring entries, so one changed file adds two.
struct Outcome {
    Lines new_folders, deleted_folders, new_files, deleted_files, changed, internet;
    std::vector<Lines> config;
    bool operator==(Outcome const&) const = default;
};

// The entries of config keep the order of config_changes, which lets a test use the same index on
// both: config[2] holds the stored lines of config_changes[2].
Outcome outcome_of(viewer::ChangeLists const& lists)
{
    Outcome out { lists.new_folders, lists.deleted_folders, lists.new_files, lists.deleted_files, {},
        lists.internet_files, {} };
    for (auto const& file : lists.changed_files) {
        out.changed.push_back(file.path);
        out.changed.push_back(file.details);
    }
    for (auto const& entry : lists.config_changes)
        out.config.push_back(entry.stored_lines);
    return out;
}

// Takes start and stop as header text without the leading asterisk. A failed reading is recorded
// with EXPECT_TRUE, since the ASSERT macros can't be used in a function that returns a value; the
// caller then gets empty lists and goes on to its own comparison.
viewer::ChangeLists read(Lines const& report, std::string_view start, std::string_view stop)
{
    auto reader = survey::ReportFileReader::from_bytes(crlf(report));
    auto lists = viewer::read_period(reader, start, stop);
    EXPECT_TRUE(lists.ok());
    return lists.ok() ? std::move(lists.value()) : viewer::ChangeLists {};
}

// Three runs, each adding one folder named after it.
Lines const kThreeRuns = {
    "*01-01-2024 @ 08:00:00",
    "AC:\\ONE\\",
    "~01-01-2024 @ 17:00:00",
    "*01-02-2024 @ 08:00:00",
    "AC:\\TWO\\",
    "*01-03-2024 @ 08:00:00",
    "AC:\\THREE\\",
};

// The stop text is looked for only in headers after the start header. The run it opens is still
// read, and the next header ends the span; if no later header matches, the span runs to the end of
// the file.
TEST(PreviousRunsReading, TheSpanRunsFromTheStartHeaderThroughTheRunOfTheStopHeader)
{
    struct Case {
        char const* name;
        Lines report;
        char const* start;
        char const* stop;
        Lines new_folders;
    };
    // With start and stop both 01-02, the start header doesn't count as the stop and 01-03 doesn't
    // match, so TWO and THREE are both read. In the report with two headers "same", the second one
    // is the stop: A, B and C are read, and "*after" ends the span before D.
    Case const cases[] = {
        { "default span reads every run", kThreeRuns, "01-01-2024 @ 08:00:00", "01-03-2024 @ 08:00:00",
            { "C:\\ONE\\", "C:\\TWO\\", "C:\\THREE\\" } },
        { "one run in the middle", kThreeRuns, "01-02-2024 @ 08:00:00", "01-02-2024 @ 08:00:00",
            { "C:\\TWO\\", "C:\\THREE\\" } },
        { "stop before start runs to the end", kThreeRuns, "01-02-2024 @ 08:00:00", "01-01-2024 @ 08:00:00",
            { "C:\\TWO\\", "C:\\THREE\\" } },
        { "headers compare without regard to case", { "*a @ b", "AC:\\X\\", "*c @ d", "AC:\\Y\\", "*e", "AC:\\Z\\" },
            "A @ B", "C @ D", { "C:\\X\\", "C:\\Y\\" } },
        { "start and stop equal end at the later header of the same text",
            { "*same", "AC:\\A\\", "*other", "AC:\\B\\", "*same", "AC:\\C\\", "*after", "AC:\\D\\" }, "same", "same",
            { "C:\\A\\", "C:\\B\\", "C:\\C\\" } },
        { "the first of two equal headers is the start", { "*dup", "AC:\\A\\", "*dup", "AC:\\B\\" }, "dup", "nothing",
            { "C:\\A\\", "C:\\B\\" } },
        { "a start run without records", { "*only" }, "only", "only", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.report, c.start, c.stop).new_folders, c.new_folders);
    }
}

// The first character of a line is its code and is cut off, in either case. A and B are added and
// deleted folders, C and D both new files, E a deleted file, and F a changed file whose details
// follow on a G line. The unknown code X, a G with no F just before it, a Z outside a block and
// the "~" line add nothing and don't stop the reading.
TEST(PreviousRunsReading, SortsEveryRecordByItsCode)
{
    Lines const report = {
        "*run",
        "AC:\\NEW\\",
        "aC:\\LOWER\\",
        "BC:\\GONE\\",
        "CC:\\NEW\\a.txt",
        "DC:\\OLD\\b.txt",
        "EC:\\OLD\\c.txt",
        "FC:\\OLD\\d.txt",
        "GSize: 512 => 640      Date: 01/01/2024 08:00:00 UTC => 01/02/2024 08:00:00 UTC",
        "XC:\\unknown code",
        "GSize: stray",
        "ZC:\\stray end",
        "~01-01-2024 @ 17:00:00",
    };
    auto out = outcome_of(read(report, "run", "run"));
    EXPECT_EQ(out.new_folders, (Lines { "C:\\NEW\\", "C:\\LOWER\\" }));
    EXPECT_EQ(out.deleted_folders, (Lines { "C:\\GONE\\" }));
    // C and D share one list; only the asterisk put before a C path tells them apart.
    EXPECT_EQ(out.new_files, (Lines { "*C:\\NEW\\a.txt", "C:\\OLD\\b.txt" }));
    EXPECT_EQ(out.deleted_files, (Lines { "C:\\OLD\\c.txt" }));
    EXPECT_EQ(out.changed,
        (Lines { "C:\\OLD\\d.txt", "Size: 512 => 640      Date: 01/01/2024 08:00:00 UTC => 01/02/2024 08:00:00 UTC" }));
    EXPECT_TRUE(out.internet.empty());
}

// Files under the cache folder that are new or changed go to the internet list instead of their
// usual one. Folders and deleted files there are dropped altogether, and so is index.dat in either
// case. The shortcut Korvane.lnk is also matched without regard to case.
TEST(PreviousRunsReading, InternetFilesAndTheOwnShortcut)
{
    std::string const cache = "C:\\WINDOWS\\Temporary Internet Files\\";
    Lines const report = {
        "*run",
        "A" + cache + "NEWDIR\\",
        "B" + cache + "OLDDIR\\",
        "C" + cache + "NEWDIR\\page.htm",
        "C" + cache + "NEWDIR\\INDEX.DAT",
        "D" + cache + "pic.gif",
        "D" + cache + "index.dat",
        "E" + cache + "gone.htm",
        "F" + cache + "changed.htm",
        "GSize: 1 => 2      Date: a => b",
        "F" + cache + "index.dat",
        "GSize: 1 => 2      Date: a => b",
        "CC:\\NEW\\Korvane.lnk",
        "DC:\\MENU\\korvane.LNK",
        "FC:\\MENU\\Korvane.lnk",
        "GSize: 1 => 2      Date: a => b",
        "DC:\\MENU\\Other.lnk",
    };
    auto out = outcome_of(read(report, "run", "run"));
    // Internet entries are bare paths: page.htm gets no asterisk although its code is C, and
    // changed.htm appears without its details.
    EXPECT_EQ(out.internet, (Lines { cache + "NEWDIR\\page.htm", cache + "pic.gif", cache + "changed.htm" }));
    EXPECT_TRUE(out.new_folders.empty());
    EXPECT_TRUE(out.deleted_folders.empty());
    EXPECT_TRUE(out.deleted_files.empty());
    // The shortcut test is made for D and F only.
    EXPECT_EQ(out.new_files, (Lines { "*C:\\NEW\\Korvane.lnk", "C:\\MENU\\Other.lnk" }));
    // A G line must go the way of the F before it. If the details of a dropped or moved F were
    // kept, they would show up here.
    EXPECT_TRUE(out.changed.empty());
}

TEST(PreviousRunsReading, ConfigurationBlocksAreUnitsGatheredAcrossTheRuns)
{
    Lines const report = {
        "*first",
        "YC:\\autoexec.bat",
        "----Following line was added----",
        "SET PATH=C:\\DOS",
        "ZC:\\autoexec.bat",
        "YC:\\WINDOWS\\WIN.INI",
        "----Line----",
        "*not a header",
        "----changed to----",
        "~not a turn-off",
        "ZZZ not the end",
        "AC:\\NOT\\A\\RECORD\\",
        "ZC:\\WINDOWS\\WIN.INI",
        "*second",
        "YC:\\WINDOWS\\win.ini",
        "----Following line removed----",
        "load=",
        "zc:\\windows\\WIN.INI",
        "YC:\\WINDOWS\\SYSTEM.INI",
        "[boot]",
        "Zc:\\windows\\system.ini",
        "YC:\\OTHER.TXT",
        "ignored",
        "ZC:\\OTHER.TXT",
        "AC:\\AFTER\\",
    };
    auto lists = read(report, "first", "second");
    auto out = outcome_of(lists);
    EXPECT_EQ(out.config[0], (Lines { "----Following line was added----", "SET PATH=C:\\DOS" }));
    EXPECT_TRUE(out.config[1].empty());
    EXPECT_EQ(out.config[2],
        (Lines { "----Line----", "*not a header", "----changed to----", "~not a turn-off", "ZZZ not the end",
            "AC:\\NOT\\A\\RECORD\\", "----Following line removed----", "load=" }));
    EXPECT_EQ(out.config[3], (Lines { "[boot]" }));
    EXPECT_EQ(out.new_folders, (Lines { "C:\\AFTER\\" }));
    // An entry counts as changed when blocks have stored lines in it; entry 1 had no block in this
    // report and stays unchanged.
    EXPECT_TRUE(lists.config_changes[0].changed());
    EXPECT_FALSE(lists.config_changes[1].changed());
}

// Records for the same path are not merged, so both steps, 1 => 2 and 2 => 3, stay visible in the
// order of the runs.
TEST(PreviousRunsReading, AFileChangedInSeveralRunsStandsOncePerRun)
{
    Lines const report = {
        "*one",
        "FC:\\x.txt",
        "GSize: 1 => 2      Date: a => b",
        "*two",
        "FC:\\x.txt",
        "GSize: 2 => 3      Date: b => c",
    };
    EXPECT_EQ(outcome_of(read(report, "one", "two")).changed,
        (Lines { "C:\\x.txt", "Size: 1 => 2      Date: a => b", "C:\\x.txt", "Size: 2 => 3      Date: b => c" }));
}

TEST(PreviousRunsReading, FailsWhenNoHeaderHasTheStartText)
{
    // The file was changed after the run lists were filled, for example by a purge.
    auto reader = survey::ReportFileReader::from_bytes(crlf({ "*other", "AC:\\X\\", "Ystart", "*start", "Zstart" }));
    auto lists = viewer::read_period(reader, "start", "start");
    ASSERT_FALSE(lists.ok());
    EXPECT_EQ(lists.error().number, 62);
    EXPECT_EQ(lists.error().description, "Input past end of file");
}

TEST(PreviousRunsReading, EveryListHoldsWhatTheRecordsHoldPastSixteenBits)
{
    // More entries than a 16-bit count holds, in each list that once had one,
    // and in a stored configuration block; a later run follows.
    constexpr int kMany = 40000;
    std::string text = "*run\r\n";
    for (char code : { 'A', 'B', 'E' })
        for (int i = 0; i < kMany; ++i)
            text += std::string(1, code) + "C:\\F" + std::to_string(i) + "\r\n";
    text += "YC:\\WINDOWS\\WIN.INI\r\n";
    for (int i = 0; i < kMany; ++i)
        text += "line" + std::to_string(i) + "\r\n";
    text += "ZC:\\WINDOWS\\WIN.INI\r\n*last\r\nAC:\\LAST\\\r\n";

    auto reader = survey::ReportFileReader::from_bytes(text);
    auto lists = viewer::read_period(reader, "run", "last");
    ASSERT_TRUE(lists.ok()) << lists.error().description;
    // A second reader over the same bytes, so that the run list pass begins at the top and not
    // where the first reading stopped.
    auto pass = survey::ReportFileReader::from_bytes(text);
    auto listed = viewer::read_runs_and_default_span(pass);
    ASSERT_TRUE(listed.default_span.has_value());
    for (auto const* read : { &lists.value(), &*listed.default_span }) {
        // The run adds 40000 folders and the later run one more. LAST at the end shows that
        // reading found its way out of the long block and into the next run. The size is asserted
        // first because back() on an empty vector is undefined.
        ASSERT_EQ(read->new_folders.size(), kMany + 1u);
        EXPECT_EQ(read->new_folders.back(), "C:\\LAST\\");
        for (auto const* list : { &read->deleted_folders, &read->deleted_files }) {
            ASSERT_EQ(list->size(), std::size_t(kMany));
            EXPECT_EQ(list->back(), "C:\\F39999");
        }
        auto const& stored = read->config_changes[2].stored_lines;
        ASSERT_EQ(stored.size(), std::size_t(kMany));
        EXPECT_EQ(stored.back(), "line39999");
    }
}

// The run list pass can't know the last header until it reaches the end, yet its default span must
// equal a reading from the first listed run to the last. In the third report the "*y" inside the
// config.sys block is not a header. In the report with three headers "same", the second is already
// the stop, so the span is A and B without C.
TEST(PreviousRunsReading, TheRunListPassReadsTheDefaultSpanAsTheSpanReadingDoes)
{
    std::vector<Lines> const reports = {
        kThreeRuns,
        { "*only", "AC:\\A\\" },
        { "AC:\\BEFORE\\", "*x", "AC:\\A\\", "*y", "YC:\\config.sys", "*y", "ZC:\\config.sys", "AC:\\B\\" },
        // The last header's text comes earlier: the span ends with the run it opens there.
        { "*a", "AC:\\A\\", "*last", "AC:\\B\\", "*middle", "AC:\\C\\", "*LAST", "AC:\\D\\" },
        { "*same", "AC:\\A\\", "*same", "AC:\\B\\", "*same", "AC:\\C\\" },
    };
    for (auto const& report : reports) {
        SCOPED_TRACE(report.front());
        auto pass = survey::ReportFileReader::from_bytes(crlf(report));
        auto listed = viewer::read_runs_and_default_span(pass);
        // Guards front() and back() below, which need at least one run.
        ASSERT_FALSE(listed.runs.empty());
        ASSERT_TRUE(listed.default_span.has_value());
        EXPECT_EQ(outcome_of(*listed.default_span), outcome_of(read(report, listed.runs.front(), listed.runs.back())));
    }
    // A report without headers is no failure here: the pass returns no runs and leaves the span
    // unset, which differs from a span with empty lists.
    auto empty = survey::ReportFileReader::from_bytes(crlf({ "AC:\\NO\\HEADER\\" }));
    auto none = viewer::read_runs_and_default_span(empty);
    EXPECT_TRUE(none.runs.empty());
    EXPECT_FALSE(none.default_span.has_value());
}

} // namespace
