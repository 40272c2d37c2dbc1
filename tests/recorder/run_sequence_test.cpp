// The recorder's run as a whole, through the script interface.
#include "platform/folder_lock.h"
#include "tests/recorder/frame_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

using namespace frame_testing;
using testing_support::crlf;

TEST(RunSequence, MissingSettingsFileStopsTheRunBeforeAnythingIsTouched)
{
    MachineFixture machine;
    machine.write("ORNEX/cr.txt", "01-01-2000\r\n");
    auto run = machine.run("ORNREC", { "answer OK" });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has_line(run,
        msgbox("ATTENTION", "critical", "ok", "Configuration file for Korvane is missing. Unable to monitor system.")))
        << run.log;
    Lines names;
    for (auto const& entry : std::filesystem::directory_iterator(machine.host("ORNEX")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, Lines { "cr.txt" });
    EXPECT_EQ(machine.read("ORNEX/cr.txt"), "01-01-2000\r\n");
}

TEST(RunSequence, InterruptedRunIsRepairedAndItsMarkersRemoved)
{
    struct Case {
        char const* name;
        std::map<std::string, std::string> files; // in C:\ORNEX\ before the run
        bool expect_old_runs;                     // the block comes after "*03-01-2001 ..."
    };
    std::string const old_runs = crlf({ "*03-01-2001 @ 08:00:00", "AC:\\KEPT\\" });
    std::string const partial_snapshot = crlf({ "03-02-2001 @ 09:00:00", "C:\\" });
    for (auto const& c : std::vector<Case> {
             // The half-written block goes: Report.tmp replaces Report.dat.
             { "report marker and backup",
                 { { "cr.txt", "03-02-2001\r\n" }, { "Report.tmp", old_runs },
                     { "Report.dat", old_runs + crlf({ "*03-02-2001 @ 09:00:00", "YC:\\config.sys" }) } },
                 true },
             // A backup without its marker is a leftover, not a repair.
             { "report backup without marker",
                 { { "Report.tmp", crlf({ "*12-31-1999 @ 00:00:00" }) }, { "Report.dat", old_runs } }, true },
             // The half-written snapshot goes: Snapshot.tmp replaces Snapshot.dat,
             // so the run is compared with the complete previous snapshot.
             { "snapshot marker and backup",
                 { { "cs.txt", "03-02-2001\r\n" }, { "Snapshot.tmp", "" }, { "Snapshot.dat", partial_snapshot } },
                 false },
             { "both markers, no backups", { { "cr.txt", "03-02-2001\r\n" }, { "cs.txt", "03-02-2001\r\n" } }, false },
         }) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        std::string stamp = first_run(machine);
        std::string previous_snapshot = machine.read("ORNEX/Snapshot.dat");
        for (auto const& [name, bytes] : c.files)
            machine.write("ORNEX/" + name, name == "Snapshot.tmp" ? previous_snapshot : bytes);
        auto run = machine.run("ORNREC");
        EXPECT_EQ(run.status, 0) << run.log << run.output;
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), (c.expect_old_runs ? old_runs : "") + crlf({ "*" + stamp }));
        for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp" })
            EXPECT_FALSE(machine.exists(std::string("ORNEX/") + name)) << name;
        EXPECT_TRUE(snapshot_complete(machine));
    }
}

TEST(RunSequence, AutomaticPurgeOnlyWithAPurgeAge)
{
    std::string const old_runs = crlf({ "*01-02-2000 @ 08:00:00", "AC:\\OLD\\", "~01-02-2000 @ 18:00:00" });
    for (int days : { 0, 7 }) {
        SCOPED_TRACE(days);
        MachineFixture machine;
        std::string stamp = first_run(machine);
        machine.write("ORNEX/Report.dat", old_runs);
        machine.write_settings(settings(false, days));
        auto run = machine.run("ORNREC");
        EXPECT_EQ(run.status, 0) << run.log << run.output;
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), (days == 0 ? old_runs : "") + crlf({ "*" + stamp }));
        EXPECT_FALSE(machine.exists("ORNEX/Report.new"));
    }
}

TEST(RunSequence, DebugSwitchShowsTheRunningTimeThenEndsOrStaysResident)
{
    std::regex const timing {
        R"(msgbox title="Korvane Recorder" icon=critical buttons=ok text="Korvane Recorder is finished recording data\. Time was (0|[1-9][0-9]*)(\.[0-9]+)? seconds\.")"
    };
    auto timing_lines = [&](testing_support::ProgramRun const& run) {
        int n = 0;
        for (auto const& line : log_lines(run))
            n += std::regex_match(line, timing) ? 1 : 0;
        return n;
    };
    {
        SCOPED_TRACE("RecordTurnOffTimes off: the program ends after the message");
        MachineFixture machine;
        machine.write_settings(settings(false));
        machine.write("ORNEX/Debug.txt", "");
        auto run = machine.run("ORNREC", { "answer OK" });
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(timing_lines(run), 1) << run.log;
        EXPECT_TRUE(snapshot_complete(machine));
    }
    {
        SCOPED_TRACE("RecordTurnOffTimes on: still resident after the message, ended by Windows");
        MachineFixture machine;
        machine.write_settings(settings(true));
        machine.write("ORNEX/Debug.txt", "");
        auto run = machine.run("ORNREC", { "answer OK", "close DirectSearchForm windows" });
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(timing_lines(run), 1) << run.log;
        auto turn_off = last_line(machine.read("ORNEX/Snapshot.dat"));
        EXPECT_TRUE(std::regex_match(turn_off, std::regex("~" + kRunStamp))) << turn_off;
    }
    {
        SCOPED_TRACE("no switch file: no message");
        MachineFixture machine;
        machine.write_settings(settings(false));
        auto run = machine.run("ORNREC");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(run.log.find("msgbox"), std::string::npos) << run.log;
    }
}

namespace {

Lines install_files(MachineFixture const& machine)
{
    Lines names;
    for (auto const& entry : std::filesystem::directory_iterator(machine.host("ORNEX")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// One recorder per machine: while another recorder holds its claim on the
// install folder, a recorder ends at once, and of the files there it only adds
// to "Error.log", saying why. The claim leaves no file behind.
TEST(RunSequence, ASecondRecorderEndsAtOnceAndTouchesNoDataFile)
{
    MachineFixture machine;
    std::string stamp = first_run(machine);
    std::string const snapshot = machine.read("ORNEX/Snapshot.dat");
    machine.write("NEW/a.txt", "a");
    {
        auto held = platform::claim_program("C:\\ORNEX\\", "ORNREC");
        ASSERT_TRUE(held.ok()) << held.error().description;
        auto second = machine.run("ORNREC");
        EXPECT_EQ(second.status, 0) << second.log << second.output;
        EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), snapshot);
        EXPECT_EQ(install_files(machine), (Lines { "Error.log", "ORNEX.ini", "Snapshot.dat" }));
        auto log = testing_support::lines_of(machine.read("ORNEX/Error.log"));
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], "Another Korvane Recorder is already running; this one ends without recording: c:\\ORNEX\\");
        EXPECT_TRUE(std::regex_match(log[1], std::regex(kRunStamp))) << log[1];
    }
    auto next = machine.run("ORNREC");
    EXPECT_EQ(next.status, 0) << next.log << next.output;
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), crlf({ "*" + stamp, "Ac:\\NEW\\", "Cc:\\NEW\\a.txt" }));
    EXPECT_EQ(install_files(machine), (Lines { "Error.log", "ORNEX.ini", "Report.dat", "Snapshot.dat" }));
}

// A double click on the recorder while the resident one waits for the turn-off.
TEST(RunSequence, ARecorderStartedWhileOneIsResidentEndsAtOnce)
{
    MachineFixture machine;
    std::string stamp = first_run(machine);
    machine.write_settings(settings(true));
    machine.write("NEW/a.txt", "a");
    LiveRecorder resident(machine);
    // Resident: the block written and the new snapshot complete.
    ASSERT_TRUE(resident.wait_for([&] {
        auto lines = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
        return machine.exists("ORNEX/Report.dat") && !lines.empty() && lines.front() != stamp
            && snapshot_complete(machine);
    }));
    std::string const report = machine.read("ORNEX/Report.dat");
    std::string const snapshot = machine.read("ORNEX/Snapshot.dat");
    machine.write("NEWER/b.txt", "b");
    auto second = machine.run("ORNREC");
    EXPECT_EQ(second.status, 0) << second.log << second.output;
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), report);
    EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), snapshot);
    EXPECT_TRUE(resident.running());
    resident.send(SIGTERM);
    EXPECT_EQ(resident.wait_exit(), 0);
    auto turn_off = last_line(machine.read("ORNEX/Snapshot.dat"));
    EXPECT_TRUE(std::regex_match(turn_off, std::regex("~" + kRunStamp))) << turn_off;
}

// A run killed after its block and before its new snapshot was complete left
// that block in the report and the previous snapshot in place. The next run
// compares with the same snapshot: its block, under the same header, takes the
// place of the old one, so every change stands in the report once.
TEST(RunSequence, ABlockIsWrittenOnceForAPreviousSnapshot)
{
    std::string const old_runs = crlf({ "*03-01-2001 @ 08:00:00", "Ac:\\KEPT\\" });
    struct Case {
        char const* name;
        bool snapshot_begun; // cs.txt, Snapshot.tmp and a half snapshot left
    };
    for (auto const& c : { Case { "killed before the new snapshot", false },
             Case { "killed while the new snapshot is written", true } }) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        std::string stamp = first_run(machine);
        std::string const previous = machine.read("ORNEX/Snapshot.dat");
        machine.write("ORNEX/Report.dat", old_runs);
        machine.write("NEW/a.txt", "a");
        ASSERT_EQ(machine.run("ORNREC").status, 0);
        ASSERT_EQ(machine.read("ORNEX/Report.dat"), old_runs + crlf({ "*" + stamp, "Ac:\\NEW\\", "Cc:\\NEW\\a.txt" }));

        // What the kill left.
        if (c.snapshot_begun) {
            machine.write("ORNEX/cs.txt", "03-02-2001\r\n");
            machine.write("ORNEX/Snapshot.tmp", previous);
            machine.write("ORNEX/Snapshot.dat", previous.substr(0, previous.size() / 2));
        } else {
            machine.write("ORNEX/Snapshot.dat", previous);
        }
        machine.write("NEW/b.txt", "b");
        auto next = machine.run("ORNREC");
        ASSERT_EQ(next.status, 0) << next.log << next.output;
        EXPECT_EQ(machine.read("ORNEX/Report.dat"),
            old_runs + crlf({ "*" + stamp, "Ac:\\NEW\\", "Cc:\\NEW\\a.txt", "Cc:\\NEW\\b.txt" }));
        EXPECT_TRUE(snapshot_complete(machine));
        EXPECT_NE(testing_support::lines_of(machine.read("ORNEX/Snapshot.dat")).at(0), stamp);
    }
}

// Two runs within one second: the second snapshot's stamp still differs from
// the first's, so the third run's block is not taken for the second's.
TEST(RunSequence, RunsInQuickSuccessionKeepEveryBlock)
{
    MachineFixture machine;
    machine.write_settings(settings(false));
    Lines expected;
    for (int run = 0; run < 3; ++run) {
        if (run > 0)
            machine.write("N" + std::to_string(run) + "/f.txt", "x");
        std::string stamp = machine.exists("ORNEX/Snapshot.dat")
            ? testing_support::lines_of(machine.read("ORNEX/Snapshot.dat")).at(0)
            : std::string();
        ASSERT_EQ(machine.run("ORNREC").status, 0);
        if (run > 0) {
            std::string n = "N" + std::to_string(run);
            expected.insert(expected.end(), { "*" + stamp, "Ac:\\" + n + "\\", "Cc:\\" + n + "\\f.txt" });
        }
    }
    EXPECT_EQ(testing_support::lines_of(machine.read("ORNEX/Report.dat")), expected);
}

// A close request that comes while the recorder is still starting (here it
// reads its script, which the test holds back) waits for the guard, which then
// handles it: with no marker and turn-off times on, the turn-off is noted and
// the program ends normally. Without the wait the default action would end it.
TEST(RunSequence, AnEarlyCloseRequestWaitsForTheGuard)
{
    for (int signal_number : { SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signal_number);
        MachineFixture machine;
        first_run(machine);
        machine.write_settings(settings(true));
        auto script = machine.prefix() / "script.fifo";
        ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
        auto exe = testing_support::program_path("ORNREC");
        auto log = machine.prefix() / "early-log.txt";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
            setenv("KORVANE_UI", ("script:" + script.string()).c_str(), 1);
            setenv("KORVANE_UI_LOG", log.c_str(), 1);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Opening the pipe waits until the recorder has opened it to read.
        int writer = open(script.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        kill(pid, signal_number);
        close(writer);
        int status = 0;
        for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) != pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (kill(pid, 0) == 0 && waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the recorder did not end";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        auto turn_off = last_line(machine.read("ORNEX/Snapshot.dat"));
        EXPECT_TRUE(std::regex_match(turn_off, std::regex("~" + kRunStamp))) << turn_off;
        EXPECT_FALSE(machine.exists("ORNEX/Report.dat"));
    }
}
