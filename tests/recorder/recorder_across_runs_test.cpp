// The recorder's run as a user meets it, across runs: the automatic purge by
// the local clock, what a Yes to the shutdown guard leaves for the next start,
// and the configuration-file blocks that two runs write.
#include "tests/recorder/frame_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

using namespace frame_testing;
using testing_support::crlf;

namespace {

namespace chr = std::chrono;

// A time zone in which it is now about `hour` o'clock, and the local date.
struct LocalClock {
    std::string tz;
    chr::sys_days today;
};

LocalClock clock_at_hour(int hour)
{
    auto now = chr::system_clock::now();
    auto utc_hour = static_cast<int>(chr::floor<chr::hours>(now - chr::floor<chr::days>(now)).count());
    int ahead = ((hour - utc_hour) % 24 + 24) % 24;
    if (ahead > 12)
        ahead -= 24;
    // A POSIX zone "XYZ-3" is three hours ahead of UTC.
    return { "KRV" + std::to_string(-ahead), chr::floor<chr::days>(now + chr::hours(ahead)) };
}

std::string header(chr::sys_days day, char const* time = "08:00:00")
{
    chr::year_month_day date { day };
    char text[40];
    std::snprintf(text, sizeof text, "*%02u-%02u-%04d @ %s", static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<int>(date.year()), time);
    return text;
}

// The lines from the first "Y" line to the last "Z" line of a report.
Lines config_blocks(std::string const& report)
{
    auto lines = testing_support::lines_of(report);
    Lines block;
    bool inside = false;
    std::size_t last_z = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == 'Z')
            last_z = i;
    for (std::size_t i = 0; i < lines.size() && i <= last_z; ++i) {
        inside = inside || (!lines[i].empty() && lines[i][0] == 'Y');
        if (inside)
            block.push_back(lines[i]);
    }
    return block;
}

Lines framed(std::string const& path, Lines const& records)
{
    Lines block { "Y" + path };
    block.insert(block.end(), records.begin(), records.end());
    block.push_back("Z" + path);
    return block;
}

Lines each_with(char const* frame, Lines const& lines)
{
    Lines records;
    for (auto const& line : lines) {
        records.push_back(frame);
        records.push_back(line);
    }
    return records;
}

} // namespace

// Runs dated 10, 8, 7 and 2 days ago, purged at a run of the recorder. The
// local clock decides the day: from noon on, today counts as tomorrow.
TEST(RecorderAcrossRuns, AutomaticPurgeByTheLocalClock)
{
    struct Case {
        char const* name;
        int hour, days;
        int first_kept; // index of the first run kept, -1: the file stays as it was
    };
    for (auto const& c : std::vector<Case> {
             { "morning: the run 7 days old stays", 9, 7, 2 },
             { "afternoon: it is 8 days old and goes too", 15, 7, 3 },
             { "morning: every run older than 1 day, nothing is dropped", 9, 1, -1 },
             { "no purge age: never rewritten", 15, 0, -1 },
         }) {
        SCOPED_TRACE(c.name);
        auto local = clock_at_hour(c.hour);
        std::vector<Lines> runs;
        for (int age : { 10, 8, 7, 2 })
            runs.push_back({ header(local.today - chr::days(age)), "AC:\\RUN" + std::to_string(age) + "\\",
                "~" + header(local.today - chr::days(age), "18:00:00").substr(1) });
        Lines all { "CC:\\BEFORE\\THE\\FIRST.TXT" };
        for (auto const& run : runs)
            all.insert(all.end(), run.begin(), run.end());

        MachineFixture machine;
        machine.write_settings(settings(false, c.days));
        // A first run: the report is only purged, not extended.
        machine.write("ORNEX/Report.dat", crlf(all));
        auto run = machine.run("ORNREC", {}, { { "TZ", local.tz } });
        ASSERT_EQ(run.status, 0) << run.log << run.output;

        Lines kept = all;
        if (c.first_kept >= 0) {
            kept.clear();
            for (std::size_t i = static_cast<std::size_t>(c.first_kept); i < runs.size(); ++i)
                kept.insert(kept.end(), runs[i].begin(), runs[i].end());
        }
        EXPECT_EQ(machine.read("ORNEX/Report.dat"), crlf(kept));
        EXPECT_FALSE(machine.exists("ORNEX/Report.new"));
        EXPECT_TRUE(snapshot_complete(machine));
    }
}

// What the user's Yes means: during the report, this run's block is thrown
// away and the next start reports the same changes under the same header;
// during the snapshot, the block stays and the previous snapshot comes back,
// so the next start writes its block under the same header in that block's
// place: the changes are reported once.
TEST(RecorderAcrossRuns, AYesToTheGuardAsSeenAtTheNextStart)
{
    std::string const old_runs = crlf({ "*03-01-2001 @ 08:00:00", "AC:\\KEPT\\" });
    struct Case {
        char const* name;
        char const* marker;
        bool report_before;
        int blocks_after_next_start;
    };
    for (auto const& c : std::vector<Case> {
             { "during the report", "cr.txt", true, 1 },
             { "during the first report (no report before)", "cr.txt", false, 1 },
             { "during the snapshot", "cs.txt", true, 1 },
         }) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        std::string stamp = first_run(machine);
        std::string const before = c.report_before ? old_runs : "";
        if (c.report_before)
            machine.write("ORNEX/Report.dat", old_runs);
        machine.write("NEWAPP/SETUP.EXE", "program");
        machine.write("NEWAPP/DATA/ONE.TXT", "1");
        // Enough folders that the report is still being written when the close comes.
        for (int i = 0; i < 20; ++i)
            machine.write("NEWAPP/F" + std::to_string(i) + "/X.TXT", "x");

        auto interrupted = machine.run(
            "ORNREC", { std::string("on C:\\ORNEX\\") + c.marker + " close DirectSearchForm windows", "answer Yes" });
        ASSERT_EQ(interrupted.status, 0) << interrupted.log << interrupted.output;
        std::string const title
            = std::string(c.marker) == "cr.txt" ? "Report File Not Ready!" : "Snapshot File Not Ready!";
        ASSERT_NE(interrupted.log.find("msgbox title=\"" + title + "\""), std::string::npos) << interrupted.log;
        for (auto name : { "cr.txt", "cs.txt", "Report.tmp", "Snapshot.tmp" })
            EXPECT_FALSE(machine.exists(std::string("ORNEX/") + name)) << name;
        std::string const after_yes = machine.read("ORNEX/Report.dat");
        if (std::string(c.marker) == "cr.txt") {
            EXPECT_EQ(after_yes, before);
            EXPECT_EQ(machine.exists("ORNEX/Report.dat"), c.report_before);
        }

        auto next = machine.run("ORNREC");
        ASSERT_EQ(next.status, 0) << next.log << next.output;
        auto report = machine.read("ORNEX/Report.dat");
        ASSERT_EQ(report.substr(0, before.size()), before);
        auto lines = testing_support::lines_of(report.substr(before.size()));
        ASSERT_FALSE(lines.empty());
        // Every block of this machine's runs carries the first snapshot's stamp.
        int headers = 0;
        for (auto const& line : lines)
            if (!line.empty() && line[0] == '*') {
                EXPECT_EQ(line, "*" + stamp);
                ++headers;
            }
        EXPECT_EQ(headers, c.blocks_after_next_start);
        EXPECT_EQ(lines[0], "*" + stamp);
        auto count = [&](std::string const& record) { return std::count(lines.begin(), lines.end(), record); };
        EXPECT_EQ(count("Ac:\\NEWAPP\\"), c.blocks_after_next_start) << report;
        EXPECT_EQ(count("Cc:\\NEWAPP\\SETUP.EXE"), c.blocks_after_next_start) << report;
        EXPECT_TRUE(snapshot_complete(machine));
    }
}

// Two runs of the recorder and the configuration-file block the second one
// writes into the ReportFile.
TEST(RecorderAcrossRuns, ConfigurationBlocksOfTheSecondRun)
{
    Lines const dos { "@ECHO OFF", "PATH C:\\DOS" };
    Lines const ten { "ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL", "INDIA", "JULIET" };
    Lines const turned { "JULIET", "KILO", "LIMA", "MIKE", "NOVEMBER", "OSCAR", "PAPA", "QUEBEC", "ROMEO", "SIERRA" };
    Lines give_up = each_with("----Following line was removed----", Lines(ten.begin(), ten.begin() + 9));
    for (std::size_t k = 1; k <= 10; ++k) {
        give_up.push_back("Old " + std::to_string(k) + ": " + ten[k - 1]);
        give_up.push_back("New " + std::to_string(k) + ": " + turned[k - 1]);
    }
    struct Case {
        char const* name;
        char const* file; // on drive C
        std::optional<Lines> before, after;
        Lines block;
        std::vector<std::string> machine_lines = {};
    };
    std::vector<Case> const cases {
        { "deleted since the last run", "AUTOEXEC.BAT", dos, std::nullopt,
            framed("C:\\autoexec.bat", each_with("----Following line removed----", dos)) },
        { "created since the last run", "CONFIG.SYS", std::nullopt, dos,
            framed("C:\\config.sys", each_with("----Following line was added----", dos)) },
        { "ten lines turned about: the comparison gives up", "autoexec.bat", ten, turned,
            framed("C:\\autoexec.bat", give_up) },
        { "a boot menu alone writes nothing", "CONFIG.SYS", Lines { "[MENU]", "FILES=30" },
            Lines { "[menu]", "files=30" }, {} },
        { "the Windows folder the machine names", "WIN98/WIN.INI", Lines { "[windows]", "load=" },
            Lines { "[windows]", "load=app.exe" },
            framed("C:\\WIN98\\WIN.INI", { "----Line----", "load=", "----changed to----", "load=app.exe" }),
            { "windows = C:\\WIN98" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine;
        if (!c.machine_lines.empty()) {
            machine.set_machine_lines(c.machine_lines);
            machine.write("WIN98/SYSTEM.INI", crlf({ "[boot]" }));
        }
        machine.write_settings(settings(false));
        if (c.before)
            machine.write(c.file, crlf(*c.before));
        auto first = machine.run("ORNREC");
        ASSERT_EQ(first.status, 0) << first.log << first.output;
        if (c.after)
            machine.write(c.file, crlf(*c.after));
        else
            machine.remove(c.file);
        auto second = machine.run("ORNREC");
        ASSERT_EQ(second.status, 0) << second.log << second.output;
        EXPECT_EQ(config_blocks(machine.read("ORNEX/Report.dat")), c.block) << machine.read("ORNEX/Report.dat");
    }
}
