/*
 * Runs ORNSETUP and korvane-machine as child processes and judges them by exit status, printed
 * text and the files they leave in the machine's folders. Each test builds a MachineFixture of its
 * own and installs before it uses the recorder, since the tool's commands need a machine to act
 * on. Where a recorder must stay running, the test starts the tool in a separate session, polls
 * the disk until the recorder has settled, and only then shuts it down or signals it. The helpers
 * in the middle serve those later tests: they read the snapshot's state and find a session's
 * processes.
 */
#include "tests/setup/machine_tool_session.h"
#include "tests/support/eventually.h"
#include "tests/support/machine_fixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using setup_tests::host_env;
using setup_tests::start_tool_in_own_session;
using testing_support::MachineFixture;

namespace {

TEST(Setup, InstallsIntoAnEmptyPrefix)
{
    MachineFixture machine;
    // Without its C drive the fixture is an empty prefix, so whatever is found below was made by
    // the setup.
    std::filesystem::remove_all(machine.drive_root('c'));
    auto result = machine.run("ORNSETUP", {}, host_env(machine));
    ASSERT_EQ(result.status, 0) << result.output;

    for (auto file : { "ORNEX/ORNEX.exe", "ORNEX/ORNUNI.exe", "ORNEX/ORNREC.exe", "ORNEX/ORNEX.ini", "ORNEX/ORNEX.txt",
             "WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe", "WINDOWS/WIN.INI", "WINDOWS/SYSTEM.INI" }) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(machine.exists(file));
    }
    EXPECT_EQ(machine.read("WINDOWS/Start Menu/Programs/Korvane.lnk"), "C:\\ORNEX\\ORNEX.exe\r\n");
    // A fresh settings file has 14 lines: the drive letters, a number, ten "-1 " entries, an empty
    // line and a last number. The blanks around the numbers are part of the format and are
    // compared too.
    EXPECT_EQ(testing_support::lines_of(machine.read("ORNEX/ORNEX.ini")),
        (std::vector<std::string> {
            "c", " 0 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "-1 ", "", " 0 " }));

    struct stat status { };
    ASSERT_EQ(::stat(machine.host("ORNEX").c_str(), &status), 0);
    // The mask drops the file type bits; what remains must give the owner full access and nobody
    // else any.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    auto autostart = machine.prefix() / "host-config" / "autostart";
    ASSERT_TRUE(std::filesystem::exists(autostart));
    auto entry = std::filesystem::directory_iterator(autostart)->path();
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The quote before "logon" shows that the program's path is quoted and the command stands
    // outside it as an argument.
    EXPECT_NE(text.find("korvane-machine\" logon"), std::string::npos) << text;
    EXPECT_NE(text.find(machine.prefix().string()), std::string::npos) << text;

    // Run from the build tree, the menu entry shows the icon that lies beside the programs.
    auto icon = testing_support::program_path("korvane.svg");
    EXPECT_TRUE(std::filesystem::exists(icon));
    auto menu = std::filesystem::directory_iterator(machine.prefix() / "host-data" / "applications")->path();
    std::ifstream menu_in(menu);
    std::string menu_text((std::istreambuf_iterator<char>(menu_in)), std::istreambuf_iterator<char>());
    // The line feeds on both sides make the whole line match, so a longer path that merely begins
    // with the icon's would fail.
    EXPECT_NE(menu_text.find("\nIcon=" + icon.string() + "\n"), std::string::npos) << menu_text;
}

TEST(Setup, KeepsTheDataOfAnExistingInstall)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    // These values differ from the defaults of a fresh install ("cd" for "c", 7 for 0, zeros for
    // the -1 entries), so a second setup that reset them would be noticed.
    machine.write_settings(
        { "cd", " 7 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "", " 0 " });
    machine.write("ORNEX/Report.dat", "*01-01-2026 @ 10:00:00\r\n");
    machine.write("ORNEX/Snapshot.dat", "01-02-2026 @ 10:00:00\r\n***\r\n");
    machine.write("ORNEX/ORNEX.exe", "stale program");
    auto settings = machine.read("ORNEX/ORNEX.ini");

    // The second setup has to tell data from programs: settings, report and snapshot keep their
    // bytes, while the stale program is replaced.
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    EXPECT_EQ(machine.read("ORNEX/ORNEX.ini"), settings);
    EXPECT_EQ(machine.read("ORNEX/Report.dat"), "*01-01-2026 @ 10:00:00\r\n");
    EXPECT_EQ(machine.read("ORNEX/Snapshot.dat"), "01-02-2026 @ 10:00:00\r\n***\r\n");
    EXPECT_NE(machine.read("ORNEX/ORNEX.exe"), "stale program");
}

// Log-on starts the recorder from the StartUp folder; shut-down makes it note
// the turn-off time, which the next log-on carries into the report.
TEST(MachineTool, LogonAndShutdownRecordATurnOffTime)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    // ASSERT macros return void and cannot stand in a lambda that returns a value, so this one
    // reports the failure and hands back the status for the caller to assert on.
    auto run_tool = [&](std::string const& command) {
        auto result = machine.run_command("korvane-machine", { command }, host_env(machine));
        EXPECT_EQ(result.status, 0) << command << ": " << result.output;
        return result.status;
    };
    ASSERT_EQ(run_tool("logon"), 0);
    EXPECT_TRUE(machine.exists("ORNEX/Snapshot.dat"));
    ASSERT_EQ(run_tool("shutdown"), 0);
    // Read before the next log-on, because the line kept here is what the report is compared with
    // at the end.
    auto snapshot = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
    ASSERT_FALSE(snapshot.empty());
    EXPECT_EQ(snapshot.back().substr(0, 1), "~");

    ASSERT_EQ(run_tool("logon"), 0);
    ASSERT_EQ(run_tool("shutdown"), 0);
    auto report = testing_support::lines_of(machine.read("ORNEX/Report.dat"));
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report.front().substr(0, 1), "*");
    // The report ends with the turn-off line of the first shutdown, taken over character for
    // character. The second shutdown's line is not expected there, as no log-on has followed it.
    EXPECT_EQ(report.back(), snapshot.back());
}

TEST(MachineTool, SaysWhatHappenedWithAStatusThatTells)
{
    MachineFixture machine;
    auto nowhere = machine.prefix() / "none";
    auto env = host_env(machine);
    env["KORVANE_PREFIX"] = nowhere.string();
    // With no machine at the prefix, each of these commands must give status 2 and exactly this
    // message, with nothing printed before or after it.
    for (auto const& arguments : std::vector<std::vector<std::string>> {
             { "logon" }, { "shutdown" }, { "drives" }, { "close", "ORNREC" }, { "run", "C:\\ORNEX\\ORNEX.exe" } }) {
        SCOPED_TRACE(arguments.front());
        auto result = machine.run_command("korvane-machine", arguments, env);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output,
            "korvane-machine: there is no machine at " + nowhere.string()
                + " (make one with ORNSETUP, or set KORVANE_PREFIX to the folder of one)\n");
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere)) << "a missing machine was made";

    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    auto first = machine.run_command("korvane-machine", { "logon" }, host_env(machine));
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("started C:\\WINDOWS\\Start Menu\\Programs\\StartUp\\ORNREC.exe"), std::string::npos)
        << first.output;
    // The second recorder refuses while the first one runs.
    auto second = machine.run_command("korvane-machine", { "logon" }, host_env(machine));
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output.find("started"), std::string::npos) << second.output;
    // The expected text stops before the process number, which differs from run to run.
    EXPECT_NE(second.output.find("ORNREC.exe did not stay: ORNREC is already running (process "), std::string::npos)
        << second.output;
    // Ends the first recorder, which would otherwise still be running when the test is over.
    EXPECT_EQ(machine.run_command("korvane-machine", { "shutdown" }, host_env(machine)).status, 0);
}

// Where the tools started in a session of their own write.
std::string tool_output(MachineFixture const& machine)
{
    return (machine.prefix() / "tool-out.txt").string();
}

// Waits until `done` holds, at most ten seconds.
bool eventually(std::function<bool()> const& done)
{
    return testing_support::eventually(done, std::chrono::seconds(10));
}

// True when the snapshot's last line starts with "~" and does not contain "Closed"; a line with
// that word is not accepted as a turn-off. An empty snapshot gives false.
bool ends_with_turn_off(MachineFixture const& machine)
{
    auto snapshot = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
    return !snapshot.empty() && snapshot.back().substr(0, 1) == "~"
        && snapshot.back().find("Closed") == std::string::npos;
}

// The resident recorder has written its first snapshot and waits for the end.
bool recorder_resident(MachineFixture const& machine)
{
    // The snapshot's presence alone is not enough: cs.txt and Listing.tmp must be gone as well, or
    // a signal could reach the recorder in the middle of its work.
    return machine.exists("ORNEX/Snapshot.dat") && !machine.exists("ORNEX/cs.txt")
        && !machine.exists("ORNEX/Listing.tmp");
}

// The processes of host session `session`, from /proc.
std::vector<pid_t> processes_of_session(pid_t session)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc", error)) {
        auto name = entry.path().filename().string();
        // Only names made up of digits are processes; /proc holds other entries too.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end while it is read: its status is then simply not there.
        std::string text;
        int fd = open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // One read is enough, since the fields needed stand near the start of the line; the rest
        // may be cut off.
        char buffer[1024];
        ssize_t got = read(fd, buffer, sizeof buffer);
        close(fd);
        if (got <= 0)
            continue;
        text.assign(buffer, static_cast<std::size_t>(got));
        // The program's name stands in parentheses and may itself contain blanks or ")", so the
        // fields are counted from the last one. From "4321 (a) b) S 1 4300 4300" the text left is
        // "S 1 4300 4300": state S, parent 1, group 4300, session 4300. From here on this variable
        // hides the close() call used above.
        auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        long parent = 0, group = 0, sid = 0;
        fields >> state >> parent >> group >> sid;
        // A zombie has ended but keeps its /proc entry until its parent waits for it; counting it
        // would make a finished session look alive.
        if (sid == session && state != "Z")
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

TEST(MachineTool, ShutdownReachesARecorderStartedByRun)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    // The tool stays until its program ends, so it is started without waiting; the test goes on
    // while the recorder runs and collects the tool after the shutdown.
    pid_t tool = start_tool_in_own_session(machine, { "run", "C:\\ORNEX\\ORNREC.exe" }, tool_output(machine));
    ASSERT_TRUE(eventually([&] { return recorder_resident(machine); }));
    auto shutdown = machine.run_command("korvane-machine", { "shutdown" }, host_env(machine));
    EXPECT_EQ(shutdown.status, 0) << shutdown.output;
    EXPECT_NE(shutdown.output.find("ORNREC ended"), std::string::npos) << shutdown.output;
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    // The tool passes on its program's status, so 0 here means the recorder itself ended normally.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ends_with_turn_off(machine)) << machine.read("ORNEX/Snapshot.dat");
    // Nothing of the machine is left running.
    auto again = machine.run_command("korvane-machine", { "close", "ORNREC" }, host_env(machine));
    EXPECT_NE(again.output.find("ORNREC is not running"), std::string::npos) << again.output;
}

TEST(MachineTool, TheEndOfTheHostSessionRecordsATurnOff)
{
    // A hang-up or a terminate signal to every process of the session, as a
    // terminal or a desktop sends them at log-out, with no shutdown before.
    for (int signal_number : { SIGHUP, SIGTERM }) {
        SCOPED_TRACE(signal_number);
        // A new machine for each signal, so the turn-off left by SIGHUP cannot satisfy the check
        // for SIGTERM.
        MachineFixture machine;
        ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
        pid_t session = start_tool_in_own_session(machine, { "logon" }, tool_output(machine));
        int status = 0;
        // The log-on tool ends while the recorder lives on. The recorder keeps the session id,
        // which is the tool's process id, so it can still be found by that number.
        ASSERT_EQ(waitpid(session, &status, 0), session);
        ASSERT_TRUE(eventually([&] { return recorder_resident(machine); }));
        auto left = processes_of_session(session);
        // With an empty list no signal would be sent and the wait below would succeed at once,
        // proving nothing.
        ASSERT_FALSE(left.empty()) << "the recorder left the session";
        for (pid_t pid : left)
            kill(pid, signal_number);
        // The snapshot is read only after the processes are gone, because the recorder writes the
        // turn-off while it is ending.
        EXPECT_TRUE(eventually([&] { return processes_of_session(session).empty(); }));
        EXPECT_TRUE(ends_with_turn_off(machine)) << machine.read("ORNEX/Snapshot.dat");
    }
}

} // namespace
