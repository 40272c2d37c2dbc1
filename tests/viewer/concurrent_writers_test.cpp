// The programs side by side on one machine, and killed in the middle of
// their copies: a purge while the recorder runs, two purges at once, kills
// during a large copy, live reports while the recorder writes, the recorder
// under thread and memory limits, data files that are hard links, the install
// folder swapped for a link (the signals of the first milliseconds are in
// the setup's tests, which install the programs into the machine).
// Each attack runs many trials, split over shards that run side by side;
// KORVANE_ATTACK_TIMES multiplies the trials of each attack
// (bench/concurrent_writers.sh runs ten times the usual).
#include "tests/support/attack_trials.h"
#include "tests/support/child_process.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/kill_points.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/settings_lines.h"
#include "tests/viewer/log_reading.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testing_support::attack_trials;
using testing_support::crlf;
using testing_support::MachineFixture;
using testing_support::ProgramRun;
using namespace viewer_tests;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

constexpr int kShards = 4;

std::string read_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void print_summary(char const* attack, int trials, std::map<std::string, int> const& counts)
{
    std::ostringstream text;
    text << "attack " << attack << ": trials " << trials << ";";
    for (auto const& [what, count] : counts)
        text << " " << what << " " << count;
    std::cout << text.str() << std::endl;
}

// The names in the install folder that no finished program leaves there.
Lines debris_in_install_folder(MachineFixture const& machine)
{
    Lines found;
    for (auto const& entry : fs::directory_iterator(machine.host("ORNEX"))) {
        auto name = entry.path().filename().string();
        static Lines const data { "ORNEX.ini", "Report.dat", "Snapshot.dat", "Error.log" };
        if (std::find(data.begin(), data.end(), name) == data.end())
            found.push_back(name);
    }
    return found;
}

Lines purge_script(int entry)
{
    return { "click MainForm.mnuPurgeChanges", "select PurgeForm.Combo1 " + std::to_string(entry),
        "click PurgeForm.Command1", "click MainForm.Command3" };
}

constexpr char kPurgeRefused[] = "Korvane Recorder is currently updating the report. Please try again later.";

// Runs A, B and C; A and B large, so that a purge takes a while.
struct PurgeReports {
    std::string original;
    std::string from_b; // purged from B on
    std::string from_c; // purged from C on
};

PurgeReports make_reports(int lines_per_run)
{
    Lines a { "*03-27-2001 @ 08:15:42" }, b { "*03-28-2001 @ 08:00:00" },
        c { "*03-29-2001 @ 09:30:00", "EC:\\OLD.TXT" };
    for (int i = 0; i < lines_per_run; ++i) {
        a.push_back("DC:\\A\\file" + std::to_string(i) + ".txt");
        b.push_back("DC:\\B\\file" + std::to_string(i) + ".txt");
    }
    auto joined = [](std::initializer_list<Lines const*> runs) {
        Lines all;
        for (auto const* run : runs)
            all.insert(all.end(), run->begin(), run->end());
        return crlf(all);
    };
    return { joined({ &a, &b, &c }), joined({ &b, &c }), joined({ &c }) };
}

// A machine after a first recorder run, with a change for the next run and
// the block that run writes when it runs alone.
struct RecorderMachine {
    MachineFixture machine;
    std::string snapshot;
    PurgeReports reports;
    std::string block;

    explicit RecorderMachine(int lines_per_run)
        : reports(make_reports(lines_per_run))
    {
        machine.write_settings(testing_support::ending_recorder_settings().lines());
        auto first = machine.run("ORNREC");
        if (first.status != 0)
            throw std::runtime_error("the first run failed");
        snapshot = machine.read("ORNEX/Snapshot.dat");
        machine.write("NEW/a.txt", "a");
        reset();
        auto alone = machine.run("ORNREC");
        auto after = machine.read("ORNEX/Report.dat");
        if (alone.status != 0 || after.compare(0, reports.original.size(), reports.original) != 0)
            throw std::runtime_error("the run alone failed");
        block = after.substr(reports.original.size());
        reset();
    }

    void reset()
    {
        machine.write("ORNEX/Report.dat", reports.original);
        machine.write("ORNEX/Snapshot.dat", snapshot);
        machine.remove("ORNEX/Error.log");
    }
};

// Two programs started together, the second `stagger` after the first.
std::pair<ProgramRun, ProgramRun> side_by_side(MachineFixture const& machine, std::string const& first,
    Lines const& first_script, std::string const& second, Lines const& second_script, std::chrono::microseconds stagger)
{
    ProgramRun a, b;
    std::thread one([&] { a = machine.run(first, first_script); });
    std::this_thread::sleep_for(stagger);
    std::thread two([&] { b = machine.run(second, second_script); });
    one.join();
    two.join();
    return { a, b };
}

// A purge and a recorder run at once give both the purge and the new block
// (or, when the purge found the recorder at work for longer than it waits,
// the purge says so and the block stands after the old runs). Nothing else.
class PurgeBesideRecorder : public ::testing::TestWithParam<int> { };

TEST_P(PurgeBesideRecorder, BothThePurgeAndTheNewBlockStand)
{
    SKIP_IN_THE_WINDOWED_PASS();
    RecorderMachine m(20000);
    int const trials = attack_trials(24);
    std::map<std::string, int> counts;
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        SCOPED_TRACE("trial " + std::to_string(k));
        m.reset();
        bool const purge_first = k % 2 == 0;
        auto stagger = std::chrono::microseconds((k / 2 % 6) * 3000);
        auto [first, second] = purge_first ? side_by_side(m.machine, "ORNEX", purge_script(1), "ORNREC", {}, stagger)
                                           : side_by_side(m.machine, "ORNREC", {}, "ORNEX", purge_script(1), stagger);
        auto const& purge = purge_first ? first : second;
        auto const& recorder = purge_first ? second : first;
        EXPECT_EQ(recorder.status, 0) << recorder.output;
        auto report = m.machine.read("ORNEX/Report.dat");
        // Refused, the purge's script goes on into a dialog that is not there.
        bool refused = purge.log.find(kPurgeRefused) != std::string::npos;
        if (!refused) {
            EXPECT_EQ(purge.status, 0) << purge.log;
        }
        if (report == m.reports.from_b + m.block) {
            ++counts["both"];
        } else if (refused && report == m.reports.original + m.block) {
            ++counts["purge refused"];
        } else {
            ++counts["losses"];
            ADD_FAILURE() << "the report is neither the purge with the new block nor the old runs with it ("
                          << report.size() << " bytes; purged " << m.reports.from_b.size() << ", block "
                          << m.block.size() << ")\n"
                          << purge.log << "\nfirst line " << report.substr(0, 30) << "\nlog "
                          << m.machine.read("ORNEX/Error.log") << "\nrecorder " << recorder.output;
        }
        auto debris = debris_in_install_folder(m.machine);
        counts["debris"] += static_cast<int>(debris.size());
        EXPECT_TRUE(debris.empty()) << debris.front();
        ++run;
    }
    print_summary("purge beside recorder", run, counts);
}

INSTANTIATE_TEST_SUITE_P(Shards, PurgeBesideRecorder, ::testing::Range(0, kShards));

// Two purges of one report at once, each choosing the second run it lists:
// the result is one purge's (from B), or the one after the other's (the
// second then lists B and C and purges from C). Never a mixture.
class TwoPurges : public ::testing::TestWithParam<int> { };

TEST_P(TwoPurges, LeaveOnePurgesResult)
{
    SKIP_IN_THE_WINDOWED_PASS();
    MachineFixture machine;
    machine.write_default_settings();
    auto const reports = make_reports(40000);
    int const trials = attack_trials(16);
    std::map<std::string, int> counts;
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        SCOPED_TRACE("trial " + std::to_string(k));
        machine.write("ORNEX/Report.dat", reports.original);
        auto stagger = std::chrono::microseconds((k / kShards % 5) * 2000);
        auto [b, c] = side_by_side(machine, "ORNEX", purge_script(1), "ORNEX", purge_script(1), stagger);
        EXPECT_EQ(b.status, 0) << b.log;
        EXPECT_EQ(c.status, 0) << c.log;
        auto report = machine.read("ORNEX/Report.dat");
        if (report == reports.from_c) {
            ++counts["from C"];
        } else if (report == reports.from_b) {
            ++counts["from B"];
        } else {
            ++counts["damaged"];
            ADD_FAILURE() << "the report is neither purge's result (" << report.size() << " bytes)";
        }
        auto debris = debris_in_install_folder(machine);
        counts["debris"] += static_cast<int>(debris.size());
        EXPECT_TRUE(debris.empty()) << debris.front();
        ++run;
    }
    print_summary("two purges", run, counts);
}

INSTANTIATE_TEST_SUITE_P(Shards, TwoPurges, ::testing::Range(0, kShards));

// The recorder killed while it copies a large report to its backup, then run
// again: nothing of the copy stays in the install folder.
class KillDuringLargeCopy : public ::testing::TestWithParam<int> { };

TEST_P(KillDuringLargeCopy, LeavesNoHiddenCopyAfterTheNextRun)
{
    SKIP_IN_THE_WINDOWED_PASS();
    RecorderMachine m(150000);
    int const trials = attack_trials(12);
    std::map<std::string, int> counts;
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        SCOPED_TRACE("trial " + std::to_string(k));
        m.reset();
        auto delay = std::chrono::microseconds((k / kShards % 6) * 1500);
        auto killed = testing_support::run_and_kill(m.machine, "ORNREC", {}, delay, m.machine.host("ORNEX/cr.txt"));
        for (auto const& name : debris_in_install_folder(m.machine))
            if (name[0] == '.')
                ++counts["hidden copies after the kill"];
        ++counts[killed.ended_first ? "ended first" : "killed"];
        auto rerun = m.machine.run("ORNREC");
        EXPECT_EQ(rerun.status, 0) << rerun.output;
        auto debris = debris_in_install_folder(m.machine);
        counts["debris"] += static_cast<int>(debris.size());
        EXPECT_TRUE(debris.empty()) << debris.front();
        auto report = m.machine.read("ORNEX/Report.dat");
        if (report != m.reports.original + m.block) {
            ++counts["losses"];
            ADD_FAILURE() << "the report after the rerun is not the old runs and the block once";
        }
        ++run;
    }
    print_summary("kill during a large copy", run, counts);
}

INSTANTIATE_TEST_SUITE_P(Shards, KillDuringLargeCopy, ::testing::Range(0, kShards));

// Live reports from the terminal while the recorder writes its block and
// snapshot, again and again: none says the snapshot is corrupted or fails on
// the busy marker.
class LiveReportsDuringRecorderRuns : public ::testing::TestWithParam<int> { };

TEST_P(LiveReportsDuringRecorderRuns, RaiseNoFalseAlarm)
{
    SKIP_IN_THE_WINDOWED_PASS();
    RecorderMachine m(2000);
    for (int i = 0; i < 300; ++i)
        m.machine.write("BULK/f" + std::to_string(i) + ".txt", "b");
    int const trials = attack_trials(16);
    std::map<std::string, int> counts;
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        SCOPED_TRACE("trial " + std::to_string(k));
        m.reset();
        std::atomic<bool> recorder_done { false };
        std::thread recorder([&] {
            (void)m.machine.run("ORNREC");
            recorder_done = true;
        });
        int reports = 0;
        do {
            auto live = m.machine.run_command("korvane-report", { "show", "--live", "--wait", "20" });
            ++reports;
            bool corrupted = live.output.find("corrupted") != std::string::npos;
            bool marker_failed = live.output.find("busy marker") != std::string::npos;
            if (corrupted || marker_failed || live.status == 2) {
                ++counts["false alarms"];
                ADD_FAILURE() << live.output;
            }
        } while (!recorder_done);
        recorder.join();
        counts["live reports"] += reports;
        ++run;
    }
    print_summary("live reports during recorder runs", run, counts);
}

INSTANTIATE_TEST_SUITE_P(Shards, LiveReportsDuringRecorderRuns, ::testing::Range(0, kShards));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs the recorder with a resource limit set in its own process before it
// starts (as `ulimit` does), as nobody when the test runs as root so that a
// process limit holds; its status.
int run_recorder_limited(MachineFixture const& machine, int resource, rlim_t value)
{
    auto exe = testing_support::program_path("ORNREC");
    pid_t pid = fork();
    if (pid == 0) {
        testing_support::use_machine_headless(machine.prefix().c_str());
        setenv("KORVANE_WALK_THREADS", "8", 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        // The open-file budget is the recorder's alone: what the test runner
        // left open in this process (its pipes) would take numbers of it.
        close_range(3, ~0U, 0);
        rlimit limit { value, value };
        if (setrlimit(resource, &limit) != 0)
            _exit(124);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return testing_support::exit_status(status);
}

void give_tree_to_nobody(fs::path const& tree)
{
    if (getuid() != 0)
        return;
    (void)!lchown(tree.c_str(), 65534, 65534);
    for (auto const& entry : fs::recursive_directory_iterator(tree))
        (void)!lchown(entry.path().c_str(), 65534, 65534);
}

// A recorder that cannot start its walk's threads, or has little memory,
// records all the same with fewer threads: a first snapshot, no work file.
TEST(ThreadAndMemoryLimits, TheRecorderDegradesAndNeverAborts)
{
    SKIP_IN_THE_WINDOWED_PASS();
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's own memory does not fit the limits";
    struct Case {
        char const* name;
        int resource;
        rlim_t value;
    };
    Case const cases[] = {
        { "one process (no thread can start)", RLIMIT_NPROC, 1 },
        { "120 MB of address space", RLIMIT_AS, 120u << 20 },
        { "12 open files", RLIMIT_NOFILE, 12 },
    };
    int const trials = attack_trials(3);
    std::map<std::string, int> counts;
    for (auto const& c : cases) {
        for (int k = 0; k < trials; ++k) {
            SCOPED_TRACE(std::string(c.name) + " trial " + std::to_string(k));
            MachineFixture machine;
            machine.write_settings(testing_support::ending_recorder_settings().lines());
            for (int i = 0; i < 40; ++i)
                machine.write("TREE/D" + std::to_string(i) + "/f.txt", "x");
            give_tree_to_nobody(machine.prefix());
            int status = run_recorder_limited(machine, c.resource, c.value);
            EXPECT_EQ(status, 0);
            auto snapshot = machine.read("ORNEX/Snapshot.dat");
            bool whole = snapshot.find("\r\n***\r\n") != std::string::npos
                && snapshot.find("C:\\TREE\\D39\\") != std::string::npos;
            EXPECT_TRUE(whole) << snapshot.size();
            auto debris = debris_in_install_folder(machine);
            EXPECT_TRUE(debris.empty()) << debris.front();
            counts[status == 0 && whole ? "recorded" : "failed"] += 1;
            counts["debris"] += static_cast<int>(debris.size());
        }
    }
    print_summary("thread and memory limits", trials * 3, counts);
}

// Data files that are hard links to a file outside the machine: the outside
// file is never written; the data file gets a file of its own.
TEST(HardLinkedDataFiles, AreNeverWrittenThrough)
{
    SKIP_IN_THE_WINDOWED_PASS();
    int const trials = attack_trials(2);
    std::map<std::string, int> counts;
    for (auto name : { "Report.dat", "Snapshot.dat", "Error.log" }) {
        for (int k = 0; k < trials; ++k) {
            SCOPED_TRACE(std::string(name) + " trial " + std::to_string(k));
            RecorderMachine m(10);
            auto outside = m.machine.prefix() / "outside.txt";
            auto inside = m.machine.host(std::string("ORNEX/") + name);
            std::string const before = fs::exists(inside) ? read_bytes(inside) : std::string("line\r\n");
            if (!fs::exists(inside))
                std::ofstream(inside, std::ios::binary) << before;
            fs::remove(outside);
            fs::create_hard_link(inside, outside);
            // A name that no listing shows is noted in Error.log: every data file is written.
            m.machine.write(std::string("NEW/bad\x01name") + std::to_string(k), "x");
            auto run = m.machine.run("ORNREC");
            EXPECT_EQ(run.status, 0) << run.output;
            bool untouched = read_bytes(outside) == before;
            EXPECT_TRUE(untouched) << name << " was written through";
            EXPECT_EQ(fs::hard_link_count(inside), 1u);
            counts[untouched ? "outside untouched" : "written through"] += 1;
        }
    }
    print_summary("hard links", trials * 3, counts);
}

// The install folder renamed away and its name given to a link to another
// folder, again and again, while the recorder runs: nothing is ever written
// into that other folder.
class InstallFolderSwapped : public ::testing::TestWithParam<int> { };

TEST_P(InstallFolderSwapped, NothingIsWrittenElsewhere)
{
    SKIP_IN_THE_WINDOWED_PASS();
    RecorderMachine m(2000);
    for (int i = 0; i < 400; ++i)
        m.machine.write("BULK/D" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".txt", "b");
    auto install = m.machine.host("ORNEX");
    auto moved = m.machine.drive_root('c') / "ORNEX.moved";
    auto other = m.machine.prefix() / "other";
    fs::create_directories(other);
    int const trials = attack_trials(8);
    std::map<std::string, int> counts;
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        SCOPED_TRACE("trial " + std::to_string(k));
        m.reset();
        std::atomic<bool> done { false };
        std::thread recorder([&] {
            (void)m.machine.run("ORNREC");
            done = true;
        });
        int swaps = 0;
        std::this_thread::sleep_for(std::chrono::microseconds((k / kShards % 4) * 2000));
        while (!done) {
            std::error_code error;
            fs::rename(install, moved, error);
            if (error)
                continue;
            fs::create_directory_symlink(other, install, error);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            fs::remove(install, error);
            fs::rename(moved, install, error);
            ++swaps;
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
        recorder.join();
        counts["swaps"] += swaps;
        int written = static_cast<int>(std::distance(fs::directory_iterator(other), fs::directory_iterator()));
        counts["files written elsewhere"] += written;
        EXPECT_EQ(written, 0);
        fs::remove_all(other);
        fs::create_directories(other);
        ++run;
    }
    print_summary("install folder swapped for a link", run, counts);
}

INSTANTIATE_TEST_SUITE_P(Shards, InstallFolderSwapped, ::testing::Range(0, kShards));

} // namespace
