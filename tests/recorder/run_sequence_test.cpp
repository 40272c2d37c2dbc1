// The recorder's run as a whole, through the script interface.
#include "tests/recorder/frame_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace frame_testing;
using testing_support::crlf;

TEST(RunSequence, MissingSettingsFileStopsTheRunBeforeAnythingIsTouched)
{
    MachineFixture machine;
    machine.write("ORNEX/cr.txt", "01-01-2000\r\n");
    auto run = machine.run("ORNREC", { "answer OK" });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has_line(run, msgbox("ATTENTION", "critical", "ok",
                                     "Configuration file for Korvane is missing. Unable to monitor system.")))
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
             { "report marker and backup", { { "cr.txt", "03-02-2001\r\n" }, { "Report.tmp", old_runs },
                                             { "Report.dat", old_runs + crlf({ "*03-02-2001 @ 09:00:00", "YC:\\config.sys" }) } },
               true },
             // A backup without its marker is a leftover, not a repair.
             { "report backup without marker", { { "Report.tmp", crlf({ "*12-31-1999 @ 00:00:00" }) }, { "Report.dat", old_runs } },
               true },
             // The half-written snapshot goes: Snapshot.tmp replaces Snapshot.dat,
             // so the run is compared with the complete previous snapshot.
             { "snapshot marker and backup", { { "cs.txt", "03-02-2001\r\n" }, { "Snapshot.tmp", "" },
                                               { "Snapshot.dat", partial_snapshot } },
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
    std::regex const timing { R"(msgbox title="Korvane Recorder" icon=critical buttons=ok text="Korvane Recorder is finished recording data\. Time was (0|[1-9][0-9]*)(\.[0-9]+)? seconds\.")" };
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
