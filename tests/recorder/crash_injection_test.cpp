// The recorder killed (SIGKILL) at points spread over a whole run on a tree
// with thousands of changes (folders and files added and removed, files
// changed, configuration files edited, old runs purged), then run again to
// the end. Whatever the point, the report holds every change of an
// uninterrupted run exactly once, in whole lines and whole records, and the
// snapshot is whole. The kill points are split over several tests so that
// they run side by side.
#include "tests/recorder/frame_fixture.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/kill_points.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace frame_testing;
using testing_support::crlf;
using testing_support::lines_of;
namespace fs = std::filesystem;

namespace {

constexpr int kShards = 10;
constexpr int kUsualPoints = 100;

void write_file(fs::path const& path, std::string const& bytes, std::int64_t mtime)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::last_write_time(
        path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(mtime))));
}

// The tree before the first run: 50 folders of 30 files, the configuration
// files, and a report whose runs are old enough to be purged.
void make_first_tree(MachineFixture& machine)
{
    auto c = machine.drive_root('c');
    for (int folder = 0; folder < 50; ++folder)
        for (int file = 0; file < 30; ++file)
            write_file(
                c / "DATA" / ("D" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"), "old", 985680000);
    write_file(c / "WINDOWS" / "WIN.INI", "[windows]\r\nload=\r\nrun=\r\n[fonts]\r\n", 985680000);
    write_file(c / "WINDOWS" / "SYSTEM.INI", "[boot]\r\nshell=Explorer.exe\r\n", 985680000);
    write_file(c / "config.sys", "FILES=40\r\n", 985680000);
    machine.write_settings(settings(false, 30));
}

// The changes between the first run and the one that is killed.
void change_tree(MachineFixture& machine)
{
    auto c = machine.drive_root('c');
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 25; ++file)
            write_file(
                c / "NEW" / ("N" + std::to_string(folder)) / ("n" + std::to_string(file) + ".txt"), "new", 985690000);
    for (int folder = 0; folder < 50; ++folder) {
        auto dir = c / "DATA" / ("D" + std::to_string(folder));
        if (folder >= 45) {
            fs::remove_all(dir);
            continue;
        }
        for (int file = 0; file < 30; ++file) {
            auto path = dir / ("f" + std::to_string(file) + ".txt");
            if (file % 5 == 0)
                fs::remove(path);
            else if (file % 5 == 1)
                write_file(path, "changed", 985690000);
        }
        for (int file = 0; file < 5; ++file)
            write_file(dir / ("added" + std::to_string(file) + ".txt"), "a", 985690000);
    }
    write_file(
        c / "WINDOWS" / "WIN.INI", "[windows]\r\nload=newapp.exe\r\nrun=\r\n[fonts]\r\nArial=arial.ttf\r\n", 985690000);
    write_file(c / "WINDOWS" / "SYSTEM.INI", "[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\n", 985690000);
    write_file(c / "autoexec.bat", "@ECHO OFF\r\nPATH C:\\DOS\r\n", 985690000);
    fs::remove(c / "config.sys");
    // Two runs old enough to be purged, then one of today with many records,
    // so that the copies and the purge of the report take a while.
    std::string today = lines_of(machine.read("ORNEX/Snapshot.dat")).at(0).substr(0, 10);
    Lines report { "*01-02-2000 @ 08:00:00", "AC:\\OLD\\", "~01-02-2000 @ 18:00:00", "*01-03-2000 @ 08:00:00",
        "EC:\\OLD\\x.txt", "*" + today + " @ 00:00:01" };
    for (int i = 0; i < 40000; ++i)
        report.push_back("DC:\\KEPT\\file" + std::to_string(i) + ".txt");
    machine.write("ORNEX/Report.dat", crlf(report));
}

struct Template {
    std::unique_ptr<MachineFixture> machine;
    fs::path drive_c; // drive C after the changes, before the killed run
    Lines records;    // every line of an uninterrupted run's report but its run headers
    Lines snapshot;   // its snapshot without the stamp line
    std::chrono::microseconds length { 0 };
};

Lines without_headers(Lines const& report)
{
    Lines records;
    for (auto const& line : report)
        if (line.empty() || line[0] != '*')
            records.push_back(line);
    // Run headers inside a configuration block are its lines, not headers;
    // the blocks here hold none.
    std::sort(records.begin(), records.end());
    return records;
}

// One template per test: drive C prepared once, measured once.
Template make_template()
{
    Template t;
    t.machine = std::make_unique<MachineFixture>();
    auto& machine = *t.machine;
    make_first_tree(machine);
    auto first = machine.run("ORNREC");
    if (first.status != 0)
        throw std::runtime_error("first run failed");
    change_tree(machine);
    t.drive_c = machine.prefix() / "template_c";
    testing_support::copy_tree(machine.drive_root('c'), t.drive_c);

    auto started = std::chrono::steady_clock::now();
    auto whole = machine.run("ORNREC");
    t.length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    if (whole.status != 0)
        throw std::runtime_error("uninterrupted run failed");
    t.records = without_headers(lines_of(machine.read("ORNEX/Report.dat")));
    auto snapshot = lines_of(machine.read("ORNEX/Snapshot.dat"));
    t.snapshot.assign(snapshot.begin() + 1, snapshot.end());
    return t;
}

// Where a kill came, judged from the files it left.
std::string phase_of(MachineFixture const& machine, testing_support::KilledRun const& killed)
{
    if (killed.ended_first)
        return "ended";
    if (machine.exists("ORNEX/Report.new"))
        return "purge";
    if (machine.exists("ORNEX/cs.txt"))
        return "snapshot";
    if (machine.exists("ORNEX/cr.txt"))
        return "block";
    if (machine.exists("ORNEX/Listing.tmp"))
        return "walk";
    return "between";
}

// The checks after the rerun; each failure is one violation.
int violations(MachineFixture const& machine, Template const& t)
{
    int found = 0;
    auto fail = [&](std::string const& what) {
        ++found;
        ADD_FAILURE() << what;
    };
    if (!machine.exists("ORNEX/Report.dat")) {
        fail("Report.dat is gone");
        return found;
    }
    auto bytes = machine.read("ORNEX/Report.dat");
    if (auto bad = testing_support::first_line_end_not_crlf(bytes))
        fail("a line of Report.dat does not end in CR LF at byte " + std::to_string(*bad));
    auto report = lines_of(bytes);
    std::map<std::string, int> headers;
    for (std::size_t i = 0; i < report.size(); ++i) {
        auto const& line = report[i];
        if (line.empty())
            continue;
        if (line[0] == 'F' && (i + 1 >= report.size() || report[i + 1].empty() || report[i + 1][0] != 'G'))
            fail("an F without its G: " + line);
        if (line[0] == 'Y') {
            std::string const end = "Z" + line.substr(1);
            auto z = std::find(report.begin() + static_cast<std::ptrdiff_t>(i) + 1, report.end(), end);
            if (z == report.end())
                fail("a Y without its Z: " + line);
            else
                i = static_cast<std::size_t>(z - report.begin());
            continue;
        }
        if (line[0] == '*' && ++headers[line] == 2)
            fail("a run header twice: " + line);
    }
    auto records = without_headers(report);
    if (records != t.records) {
        Lines lost, doubled;
        std::set_difference(
            t.records.begin(), t.records.end(), records.begin(), records.end(), std::back_inserter(lost));
        std::set_difference(
            records.begin(), records.end(), t.records.begin(), t.records.end(), std::back_inserter(doubled));
        fail(std::to_string(lost.size()) + " records lost, " + std::to_string(doubled.size()) + " reported more often"
            + (lost.empty() ? std::string() : ", first lost: " + lost[0])
            + (doubled.empty() ? std::string() : ", first extra: " + doubled[0]));
    }
    auto snapshot = lines_of(machine.read("ORNEX/Snapshot.dat"));
    if (snapshot.empty() || Lines(snapshot.begin() + 1, snapshot.end()) != t.snapshot)
        fail("the snapshot is not whole");
    for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp", "Report.new", "Report.wrk", "Records.tmp",
             "Listing.tmp", "Snapshot.wrk" })
        if (machine.exists(std::string("ORNEX/") + name))
            fail(std::string("left behind: ") + name);
    // The hidden work files of copies a kill cut short go at the next start.
    for (auto const& entry : fs::directory_iterator(machine.host("ORNEX")))
        if (entry.path().filename().string()[0] == '.')
            fail("left behind: " + entry.path().filename().string());
    return found;
}

// Half the points are spread over the whole run; the others come a few
// milliseconds after the block, the snapshot or the purge has begun, which
// are short beside the walk.
testing_support::KilledRun kill_at(MachineFixture const& machine, Template const& t, int k, int points)
{
    static char const* const triggers[] = { "cr.txt", "cs.txt", "Report.new" };
    if (k % 2 == 0)
        return testing_support::run_and_kill(
            machine, "ORNREC", {}, testing_support::kill_delay(k / 2, (points + 1) / 2, t.length));
    auto trigger = machine.host(std::string("ORNEX/") + triggers[(k / 2) % 3]);
    auto delay = std::chrono::microseconds(((k / 6) % 8) * 700);
    return testing_support::run_and_kill(machine, "ORNREC", {}, delay, trigger);
}

class RecorderCrashInjection : public ::testing::TestWithParam<int> { };

TEST_P(RecorderCrashInjection, NothingLostNothingTwice)
{
    SKIP_IN_THE_WINDOWED_PASS();
    int const shard = GetParam();
    int const points = testing_support::crash_points(kUsualPoints);
    Template t = make_template();
    auto& machine = *t.machine;
    std::map<std::string, int> phases;
    int run = 0, violated = 0;
    for (int k = shard; k < points; k += kShards) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        testing_support::copy_tree(t.drive_c, machine.drive_root('c'));
        auto killed = kill_at(machine, t, k, points);
        std::string phase = phase_of(machine, killed);
        ++phases[phase];
        if (killed.ended_first && killed.status != 0)
            ADD_FAILURE() << "the run ended with status " << killed.status;
        if (!machine.exists("ORNEX/Report.dat"))
            ADD_FAILURE() << "Report.dat is gone after a kill in the " << phase;
        auto rerun = machine.run("ORNREC");
        EXPECT_EQ(rerun.status, 0) << rerun.output;
        int v = violations(machine, t);
        if (v > 0)
            ADD_FAILURE() << "after a kill in the " << phase;
        violated += v;
        ++run;
    }
    std::ostringstream summary;
    summary << "crash-injection recorder: points " << run << " violations " << violated << " run "
            << t.length.count() / 1000 << " ms;";
    for (auto const& [phase, count] : phases)
        summary << " " << phase << " " << count;
    std::cout << summary.str() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Shards, RecorderCrashInjection, ::testing::Range(0, kShards));

} // namespace
