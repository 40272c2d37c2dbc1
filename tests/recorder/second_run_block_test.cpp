// The recorder's comparison as an outside tester meets it: two ORNREC runs
// with real changes to the disk between them, the block the second run
// appends, and what a close that the guard allows in the middle of the work
// leaves in the install folder.
#include "tests/recorder/frame_fixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace frame_testing;
using testing_support::crlf;
using testing_support::lines_of;

namespace {

namespace fs = std::filesystem;

// Stands for the date that the second run reads for C:\DATA\a.txt.
std::string const kNewDate = "<new date>";

// Settings with drive C and the report items named by letters: a DirsAdded,
// b DirsRemoved, c FilesAdded, e FilesRemoved, s SizeChanges, d DateChanges,
// y ConfigChanges, i InternetActivity; t IgnoreTempFiles.
Lines settings_with(std::string const& items)
{
    auto flag = [&](char c) { return items.find(c) != std::string::npos ? std::string("-1 ") : std::string(" 0 "); };
    return { "C", " 0 ", flag('a'), flag('b'), flag('c'), flag('e'), flag('s'), flag('d'), flag('y'), flag('i'), " 0 ",
        flag('t'), "", " 0 " };
}

// The three lines of a file's entry in the snapshot (path, size, date).
Lines entry_of(MachineFixture const& machine, std::string const& path)
{
    auto lines = lines_of(machine.read("ORNEX/Snapshot.dat"));
    for (std::size_t i = 0; i + 2 < lines.size(); ++i)
        if (lines[i] == path)
            return { lines[i], lines[i + 1], lines[i + 2] };
    return {};
}

void replace_in_snapshot(MachineFixture const& machine, std::string const& from, std::string const& to)
{
    auto text = machine.read("ORNEX/Snapshot.dat");
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    machine.write("ORNEX/Snapshot.dat", text);
}

// Rewrites a file keeping its modification time (a change of size alone).
void rewrite_keeping_date(MachineFixture const& machine, std::string const& relative, std::string const& bytes)
{
    auto when = fs::last_write_time(machine.host(relative));
    machine.write(relative, bytes);
    fs::last_write_time(machine.host(relative), when);
}

void move_date(MachineFixture const& machine, std::string const& relative, int seconds)
{
    auto host = machine.host(relative);
    fs::last_write_time(host, fs::last_write_time(host) + std::chrono::seconds(seconds));
}

using Machine = MachineFixture const&;
struct SecondRunCase {
    char const* name;
    char const* items;
    std::function<void(Machine)> before;
    // The change between the runs; it returns the expected block after its header.
    std::function<Lines(Machine)> change;
};

void nothing(Machine) { }

std::vector<SecondRunCase> const& second_run_cases()
{
    static std::vector<SecondRunCase> const cases {
        { "nothing changed", "abcesdyi", [](Machine m) { m.write("DATA/a.txt", "1"); },
            [](Machine) { return Lines {}; } },
        { "a new folder with a file", "abcesdyi", nothing,
            [](Machine m) {
                m.write("NEW/a.txt", "a");
                return Lines { "AC:\\NEW\\", "CC:\\NEW\\a.txt" };
            } },
        { "a new tree: both folders in walk order before the removals", "abcesdyi",
            [](Machine m) { m.make_folder("GONE"); },
            [](Machine m) {
                m.remove("GONE");
                m.make_folder("X/Y");
                return Lines { "AC:\\X\\", "AC:\\X\\Y\\", "BC:\\GONE\\" };
            } },
        { "a renamed folder", "abcesdyi", [](Machine m) { m.write("OLD/f.txt", "f"); },
            [](Machine m) {
                fs::rename(m.host("OLD"), m.host("NEU"));
                return Lines { "AC:\\NEU\\", "BC:\\OLD\\", "CC:\\NEU\\f.txt", "EC:\\OLD\\f.txt" };
            } },
        { "a folder replaced by a file of its name", "abcesdyi", [](Machine m) { m.write("X/a.txt", "a"); },
            [](Machine m) {
                m.remove("X");
                m.write("X", "now a file");
                return Lines { "BC:\\X\\", "DC:\\X", "EC:\\X\\a.txt" };
            } },
        { "a file replaced by a folder of its name", "abcesdyi", [](Machine m) { m.write("X", "a file"); },
            [](Machine m) {
                m.remove("X");
                m.write("X/a.txt", "a");
                return Lines { "AC:\\X\\", "CC:\\X\\a.txt", "EC:\\X" };
            } },
        { "temporary files ignored", "abcesdyit", [](Machine m) { m.write("DATA/a.txt", "1"); },
            [](Machine m) {
                m.write("WINDOWS/TEMP/t.txt", "t");
                m.write("DATA/x.tmp", "x");
                m.write("NEWTMP/x.tmp", "x");
                return Lines { "AC:\\NEWTMP\\", "CC:\\NEWTMP\\x.tmp" };
            } },
        { "size alone changed, both change items on", "abcesdyi", [](Machine m) { m.write("DATA/a.txt", "12345"); },
            [](Machine m) {
                rewrite_keeping_date(m, "DATA/a.txt", "123456789");
                return Lines {};
            } },
        { "size changed, size item alone", "s", [](Machine m) { m.write("DATA/a.txt", "12345"); },
            [](Machine m) {
                auto old = entry_of(m, "C:\\DATA\\a.txt");
                rewrite_keeping_date(m, "DATA/a.txt", "123456789");
                return Lines { "FC:\\DATA\\a.txt", "GSize: 5 => 9      Date: " + old[2] + " => " + old[2] };
            } },
        { "date changed, date item alone", "d", [](Machine m) { m.write("DATA/a.txt", "12345"); },
            [](Machine m) {
                auto old = entry_of(m, "C:\\DATA\\a.txt");
                m.write("DATA/a.txt", "123");
                move_date(m, "DATA/a.txt", 3600);
                return Lines { "FC:\\DATA\\a.txt", "GSize: 5 => 3      Date: " + old[2] + " => " + kNewDate };
            } },
        { "old size -1: no blank before the minus", "d", [](Machine m) { m.write("DATA/a.txt", "12345"); },
            [](Machine m) {
                auto old = entry_of(m, "C:\\DATA\\a.txt");
                replace_in_snapshot(m, crlf({ old[0], old[1], old[2] }), crlf({ old[0], "-1", "1/1/1999 1:00:00 AM" }));
                return Lines { "FC:\\DATA\\a.txt", "GSize:-1 => 5      Date: 1/1/1999 1:00:00 AM => " + old[2] };
            } },
        { "old date -1 with the date item: no record", "d", [](Machine m) { m.write("DATA/a.txt", "12345"); },
            [](Machine m) {
                auto old = entry_of(m, "C:\\DATA\\a.txt");
                replace_in_snapshot(m, crlf({ old[0], old[1], old[2] }), crlf({ old[0], old[1], "-1" }));
                rewrite_keeping_date(m, "DATA/a.txt", "123456789");
                return Lines {};
            } },
        { "old date -1 with the size item alone: a record", "s", [](Machine m) { m.write("DATA/a.txt", "12345"); },
            [](Machine m) {
                auto old = entry_of(m, "C:\\DATA\\a.txt");
                replace_in_snapshot(m, crlf({ old[0], old[1], old[2] }), crlf({ old[0], old[1], "-1" }));
                rewrite_keeping_date(m, "DATA/a.txt", "123456789");
                return Lines { "FC:\\DATA\\a.txt", "GSize: 5 => 9      Date: -1 => " + old[2] };
            } },
        { "configuration item alone", "y", [](Machine m) { m.write("autoexec.bat", "@ECHO OFF\r\n"); },
            [](Machine m) {
                m.write("autoexec.bat", "@ECHO OFF\r\nSET X=1\r\n");
                m.write("NEW/a.txt", "a");
                return Lines { "YC:\\autoexec.bat", "----Following line was added----", "SET X=1",
                    "ZC:\\autoexec.bat" };
            } },
    };
    return cases;
}

} // namespace

// Each case is its own test, so that the cases run side by side.
class TheBlockOfTheSecondRun : public ::testing::TestWithParam<std::size_t> { };

TEST_P(TheBlockOfTheSecondRun, HoldsTheChange)
{
    auto const& c = second_run_cases().at(GetParam());
    SCOPED_TRACE(c.name);
    MachineFixture machine;
    machine.write_settings(settings_with(c.items));
    c.before(machine);
    auto first = machine.run("ORNREC");
    ASSERT_EQ(first.status, 0) << first.log << first.output;
    ASSERT_FALSE(machine.exists("ORNEX/Report.dat"));
    auto stamp = lines_of(machine.read("ORNEX/Snapshot.dat")).at(0);
    Lines change;
    ASSERT_NO_FATAL_FAILURE(change = c.change(machine));
    Lines expected { "*" + stamp };
    expected.insert(expected.end(), change.begin(), change.end());
    auto second = machine.run("ORNREC");
    ASSERT_EQ(second.status, 0) << second.log << second.output;
    // The date the second run read stands in for kNewDate.
    for (auto& line : expected)
        if (auto at = line.find(kNewDate); at != std::string::npos)
            line.replace(at, kNewDate.size(), entry_of(machine, "C:\\DATA\\a.txt").at(2));
    EXPECT_EQ(lines_of(machine.read("ORNEX/Report.dat")), expected);
    EXPECT_TRUE(snapshot_complete(machine));
    EXPECT_FALSE(machine.exists("ORNEX/Error.log")) << machine.read("ORNEX/Error.log");
}

INSTANTIATE_TEST_SUITE_P(
    RecorderRuns, TheBlockOfTheSecondRun, ::testing::Range<std::size_t>(0, second_run_cases().size()));

TEST(RecorderRuns, AnAllowedCloseInTheMiddleLeavesNoWorkFiles)
{
    struct Case {
        char const* name;
        char const* trigger; // the file whose appearance brings the close
        char const* answer;  // to the guard's question, if it asks one
        bool report_before;
    };
    for (auto const& c : std::vector<Case> {
             { "during the walk, no marker yet", "Listing.tmp", nullptr, true },
             { "Yes during the report", "cr.txt", "Yes", true },
             { "Yes while removals wait in their work file", "Records.tmp", "Yes", true },
             { "Yes during the first block of all", "Report.wrk", "Yes", false },
             { "Yes during the snapshot", "cs.txt", "Yes", true },
         }) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        for (int i = 0; i < 20; ++i)
            machine.write("DATA/F" + std::to_string(i) + "/X.TXT", "x");
        std::string stamp = first_run(machine);
        std::string const snapshot_before = machine.read("ORNEX/Snapshot.dat");
        std::string const report_before = crlf({ "*03-01-2001 @ 08:00:00", "AC:\\KEPT\\" });
        if (c.report_before)
            machine.write("ORNEX/Report.dat", report_before);
        // New folders for the report, removed files for "Records.tmp".
        for (int i = 0; i < 20; ++i) {
            machine.write("NEWAPP/F" + std::to_string(i) + "/Y.TXT", "y");
            machine.remove("DATA/F" + std::to_string(i) + "/X.TXT");
        }

        Lines script { std::string("on C:\\ORNEX\\") + c.trigger + " close DirectSearchForm windows" };
        if (c.answer)
            script.push_back(std::string("answer ") + c.answer);
        auto run = machine.run("ORNREC", script);
        ASSERT_EQ(run.status, 0) << run.log << run.output;
        EXPECT_EQ(run.log.find("msgbox") != std::string::npos, c.answer != nullptr) << run.log;
        for (auto name :
            { "Listing.tmp", "Records.tmp", "Report.wrk", "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp" })
            EXPECT_FALSE(machine.exists(std::string("ORNEX/") + name)) << name;
        EXPECT_EQ(machine.exists("ORNEX/Report.dat"), c.report_before);
        bool const during_snapshot = std::string(c.trigger) == "cs.txt";
        // A Yes during the snapshot keeps the run's block; any earlier close undoes it.
        auto report = machine.read("ORNEX/Report.dat");
        if (during_snapshot)
            EXPECT_EQ(report.substr(0, report_before.size() + stamp.size() + 3), report_before + "*" + stamp + "\r\n");
        else
            EXPECT_EQ(report, c.report_before ? report_before : "");
        EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), snapshot_before);

        // The next start finds the same changes again under the same header,
        // and reports them once: after a Yes during the snapshot its block
        // takes the place of the one left under that header.
        auto next = machine.run("ORNREC");
        ASSERT_EQ(next.status, 0) << next.log << next.output;
        auto lines = lines_of(machine.read("ORNEX/Report.dat"));
        auto count = [&](std::string const& line) { return std::count(lines.begin(), lines.end(), line); };
        EXPECT_EQ(count("*" + stamp), 1);
        EXPECT_EQ(count("Ec:\\DATA\\F7\\X.TXT"), 1);
        EXPECT_TRUE(snapshot_complete(machine));
    }
}
