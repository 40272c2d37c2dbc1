// korvane-machine watch on a machine made by the setup: the report of the
// command's run alone, the exit statuses, a resident recorder ended before and
// started again after, one watch at a time, the note of the run.

#include "common/password.h"
#include "platform/folder_lock.h"
#include "tests/support/eventually.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/settings_lines.h"
#include "tests/tools/report_run.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::crlf;
using testing_support::lines_of;
using testing_support::MachineFixture;
using tools_tests::parse_text_report;
using tools_tests::run_report;
using tools_tests::run_tool;
using tools_tests::ToolRun;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class InstalledMachine : public MachineFixture {
public:
    InstalledMachine()
    {
        auto setup = run("ORNSETUP", {},
            { { "XDG_CONFIG_HOME", (prefix() / "host-config").string() },
                { "XDG_DATA_HOME", (prefix() / "host-data").string() } });
        EXPECT_EQ(setup.status, 0) << setup.output;
    }
    ~InstalledMachine()
    {
        // A resident recorder left by a test ends with the machine.
        run_tool(*this, "korvane-machine", { "shutdown" });
    }

    ToolRun watch(Lines arguments) const
    {
        arguments.insert(arguments.begin(), "watch");
        return run_tool(*this, "korvane-machine", arguments);
    }
    // A shell command line run by watch, in drive C.
    ToolRun watch_shell(std::string const& script, Lines options = {}) const
    {
        options.insert(options.end(), { "--", "sh", "-c", "cd '" + drive_root().string() + "' && " + script });
        return watch(options);
    }
    Lines report_lines(char const* name) const { return lines_of(read(std::string("ORNEX/") + name)); }
    Lines run_headers() const
    {
        Lines headers;
        for (auto const& line : report_lines("Report.dat"))
            if (line.rfind("*", 0) == 0)
                headers.push_back(line.substr(1));
        return headers;
    }
    // The recorders that the machine tool remembers as running.
    int running_recorders() const
    {
        int count = 0;
        std::error_code error;
        for (auto const& entry : fs::directory_iterator(prefix() / "run", error)) {
            auto name = entry.path().filename().string();
            int pid = 0;
            std::ifstream(entry.path()) >> pid;
            if (name.rfind("ORNREC.", 0) == 0 && pid > 0 && kill(pid, 0) == 0)
                ++count;
        }
        return count;
    }
};

// The lines under every heading of a text report, and the summary.
struct Shown {
    Lines summary;
    std::map<std::string, Lines> lists;
};
Shown shown(std::string const& text)
{
    auto report = parse_text_report(text);
    Shown result { report.summary, {} };
    for (std::size_t i = 0; i < report.headings.size(); ++i)
        result.lists[report.headings[i]] = report.lists[i];
    return result;
}

Lines const kNothingChanged { "Directories Removed: 0", "Directories Added: 0", "Files removed: 0", "Files Modified: 0",
    "Files Added: 0", "AUTOEXEC.BAT changed: No", "CONFIG.SYS changed: No", "WIN.INI changed: No",
    "SYSTEM.INI changed: No", "Internet activity: No" };

} // namespace

TEST(Watch, ReportsWhatTheCommandAddedChangedAndRemovedAlone)
{
    InstalledMachine machine;
    machine.write("DATA/old.txt", "old");
    machine.write("DATA/grows.txt", "1234");
    machine.write("GONE/inside/x.txt", "x");
    ASSERT_EQ(machine.watch({ "--", "true" }).status, 0); // the first snapshot
    machine.write("EARLIER.txt", "a change before the watch");

    auto run = machine.watch_shell("mkdir -p NEW/SUB && echo a > NEW/a.txt && echo b > DATA/b.txt"
                                   " && echo 56789 >> DATA/grows.txt && rm DATA/old.txt && rm -r GONE");
    ASSERT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    auto report = shown(run.out);
    EXPECT_EQ(report.summary,
        (Lines { "Directories Removed: 2", "Directories Added: 2", "Files removed: 2", "Files Modified: 1",
            "Files Added: 2", "AUTOEXEC.BAT changed: No", "CONFIG.SYS changed: No", "WIN.INI changed: No",
            "SYSTEM.INI changed: No", "Internet activity: No" }));
    EXPECT_EQ(report.lists["Deleted directories"], (Lines { "c:\\GONE\\", "c:\\GONE\\inside\\" }));
    EXPECT_EQ(report.lists["New directories"], (Lines { "c:\\NEW\\", "c:\\NEW\\SUB\\" }));
    EXPECT_EQ(report.lists["Deleted files"], (Lines { "c:\\DATA\\old.txt", "c:\\GONE\\inside\\x.txt" }));
    auto const& changed = report.lists["Changed files"];
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0], "c:\\DATA\\grows.txt");
    EXPECT_EQ(changed[1].rfind("Size: 4 => 10      Date: ", 0), 0u) << changed[1];
    EXPECT_EQ(report.lists["New files (asterisk at left of file name indicates file is in new directory)"],
        (Lines { "*c:\\NEW\\a.txt", "c:\\DATA\\b.txt" }));

    // The change made before the watch is in the run before, on its own.
    auto headers = machine.run_headers();
    ASSERT_EQ(headers.size(), 3u);
    auto earlier = shown(run_report(machine, { "show", "--run", headers[1] }).out);
    EXPECT_EQ(earlier.lists["New files (asterisk at left of file name indicates file is in new directory)"],
        (Lines { "c:\\EARLIER.txt" }));
    EXPECT_EQ(earlier.lists.size(), 1u);
    // The recorder runs of the watch leave nothing running.
    EXPECT_EQ(machine.running_recorders(), 0);
}

TEST(Watch, ExitStatusIsTheCommandsWhenItFailedElseWhetherAnythingChanged)
{
    InstalledMachine machine;
    struct Case {
        char const* name;
        Lines command;
        int status;
        bool changed;
        char const* error; // the beginning of standard error, "" for nothing
    };
    Case const cases[] = {
        { "nothing changed", { "true" }, 0, false, "" },
        { "a failure that changed something",
            { "sh", "-c", "echo x > '" + machine.host("FAILED.txt").string() + "'; exit 3" }, 3, true, "" },
        { "a command that is not there", { "no-such-command-korvane" }, 127, false,
            "korvane-machine: cannot run no-such-command-korvane: " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Lines arguments { "--" };
        arguments.insert(arguments.end(), c.command.begin(), c.command.end());
        auto run = machine.watch(arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
        auto report = parse_text_report(run.out);
        EXPECT_EQ(report.summary == kNothingChanged, !c.changed) << run.out;
    }
    auto bad = machine.watch({ "--format", "yaml", "--", "true" });
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("korvane-machine: cannot watch: --format is text or json", 0), 0u) << bad.err;
    EXPECT_EQ(machine.watch({}).status, 2);
}

// The report is the record's: with the viewer locked and no terminal to ask
// on, nothing is run and nothing recorded.
TEST(Watch, HoldsTheViewersPassword)
{
    InstalledMachine machine;
    testing_support::SettingsLines settings;
    settings.password_line = common::PasswordRecord::from_password("secret").line();
    machine.write_settings(settings.lines());
    auto run = machine.watch_shell("echo x > NEW.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("korvane-machine: cannot watch: ask for the password: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("--password-stdin"), std::string::npos) << run.err;
    EXPECT_FALSE(machine.exists("NEW.txt"));
    EXPECT_FALSE(machine.exists("ORNEX/Snapshot.dat"));
}

TEST(Watch, EndsAResidentRecorderFirstAndStartsItAgainAfter)
{
    InstalledMachine machine;
    auto logon = run_tool(machine, "korvane-machine", { "logon" });
    ASSERT_EQ(logon.status, 0) << logon.err;
    ASSERT_EQ(machine.running_recorders(), 1);

    auto run = machine.watch_shell("echo x > NEW.txt");
    ASSERT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(shown(run.out).lists["New files (asterisk at left of file name indicates file is in new directory)"],
        (Lines { "c:\\NEW.txt" }));
    // The log-on's run ended with its turn-off, noted when the watch began;
    // the command's run is the last recorded one, and a recorder is resident again.
    auto runs = nlohmann::json::parse(run_report(machine, { "runs", "--format", "json" }).out);
    ASSERT_EQ(runs["runs"].size(), 2u) << runs;
    EXPECT_EQ(runs["runs"][0]["ended"].size(), 1u) << runs;
    EXPECT_EQ(
        runs["runs"][1]["note"], "sh -c 'cd '\\''" + machine.drive_root().string() + "'\\'' && echo x > NEW.txt'");
    EXPECT_TRUE(testing_support::eventually([&] { return machine.running_recorders() == 1; }));

    // Without settings to watch with, nothing is started and the recorder stays as it was.
    machine.remove("ORNEX/ORNEX.ini");
    auto refused = machine.watch({ "--", "true" });
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("korvane-machine: cannot watch: read the settings: ", 0), 0u) << refused.err;
    EXPECT_EQ(machine.running_recorders(), 1);
}

TEST(Watch, OneWatchAtATimeAndNoneWhileAnotherProgramHoldsTheMachine)
{
    InstalledMachine machine;
    machine.write_settings(testing_support::settings_without_turn_off_times());
    ASSERT_EQ(machine.watch({ "--", "true" }).status, 0);
    auto const notes_before = machine.report_lines("Notes.dat").size();

    ToolRun first;
    std::thread watching([&] { first = machine.watch_shell("sleep 2 && echo x > FIRST.txt", { "--note", "first" }); });
    ASSERT_TRUE(testing_support::eventually([&] { return machine.report_lines("Notes.dat").size() > notes_before; }));
    auto second = machine.watch_shell("echo y > SECOND.txt", { "--note", "second" });
    watching.join();
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "korvane-machine: cannot watch: another watch holds the machine\n");
    EXPECT_EQ(second.out, "");
    ASSERT_EQ(first.status, 1) << first.out << first.err;

    // The refused watch ran nothing and recorded nothing: the runs are those
    // of the two watches and the one between them, one note for each watch.
    EXPECT_FALSE(machine.exists("SECOND.txt"));
    auto headers = machine.run_headers();
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(machine.report_lines("Notes.dat"), (Lines { headers[0] + "\ttrue", headers[2] + "\tfirst" }));

    // A program that holds the machine's install folder (a recorder run, a purge) refuses a watch too.
    auto held = platform::lock_folder("C:\\ORNEX\\");
    ASSERT_TRUE(held);
    auto refused = machine.watch({ "--", "true" });
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("korvane-machine: cannot watch: another program holds the machine", 0), 0u)
        << refused.err;
    EXPECT_EQ(machine.run_headers().size(), 3u);
}

// A log-on while a watch runs waits for it, so that the command's changes
// are not split between two runs.
TEST(Watch, ALogOnWaitsForTheWatch)
{
    InstalledMachine machine;
    ASSERT_EQ(machine.watch({ "--", "true" }).status, 0);
    auto const notes_before = machine.report_lines("Notes.dat").size();
    ToolRun watching;
    std::thread watch([&] { watching = machine.watch_shell("echo a > A.txt && sleep 2 && echo b > B.txt"); });
    ASSERT_TRUE(testing_support::eventually([&] { return machine.report_lines("Notes.dat").size() > notes_before; }));
    auto logon = run_tool(machine, "korvane-machine", { "logon" });
    watch.join();
    EXPECT_EQ(logon.status, 0);
    EXPECT_EQ(logon.err, "korvane-machine: waiting for the watch on this machine to end\n");
    ASSERT_EQ(watching.status, 1) << watching.out << watching.err;
    EXPECT_EQ(shown(watching.out).lists["New files (asterisk at left of file name indicates file is in new directory)"],
        (Lines { "c:\\A.txt", "c:\\B.txt" }));
    EXPECT_EQ(machine.running_recorders(), 1);
}

TEST(Watch, NotesTheRunAndGivesTheReportAsJson)
{
    InstalledMachine machine;
    auto run = machine.watch_shell("mkdir APP", { "--note", "make  install\n(app)", "--format", "json" });
    ASSERT_EQ(run.status, 1) << run.out << run.err;
    auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["span"]["runs"].size(), 1u);
    std::string const stamp = json["span"]["runs"][0];
    EXPECT_EQ(json["span"]["run_notes"], (nlohmann::json { { stamp, "make  install (app)" } }));
    EXPECT_EQ(json["new_directories"], (nlohmann::json { "c:\\APP\\" }));
    EXPECT_EQ(json["changed"], true);

    auto runs = run_report(machine, { "runs" });
    EXPECT_EQ(lines_of(runs.out)[0], stamp);
    EXPECT_EQ(lines_of(runs.out)[1], "  Note: make  install (app)");
    auto again = run_report(machine, { "show", "--run", "make", "--format", "json" });
    EXPECT_EQ(nlohmann::json::parse(again.out)["new_directories"], json["new_directories"]);
}

// A close request that reaches the watch goes on to the command; its run is
// still recorded and reported, and the status is the command's.
TEST(Watch, PassesCloseRequestsOnToTheCommand)
{
    InstalledMachine machine;
    ASSERT_EQ(machine.watch({ "--", "true" }).status, 0);
    auto out_path = machine.prefix() / "watch-out.txt";
    auto marker = machine.host("STARTED.txt");
    auto tool = testing_support::program_path("korvane-machine").string();
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("KORVANE_UI");
        if (!freopen(out_path.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        std::string script = "echo x > '" + marker.string() + "'; exec sleep 30";
        execl(tool.c_str(), tool.c_str(), "watch", "--", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(testing_support::eventually([&] { return fs::exists(marker); }));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(shown(text.str()).lists["New files (asterisk at left of file name indicates file is in new directory)"],
        (Lines { "c:\\STARTED.txt" }));
}
