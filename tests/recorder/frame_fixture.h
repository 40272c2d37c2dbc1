#pragma once
// Helpers for the end-to-end tests of the recorder's run and its guard: the
// settings a test needs, a finished first run, and a recorder started in the
// background that a test can signal while it runs.

#include "tests/support/eventually.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"
#include "tests/support/settings_lines.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace frame_testing {

using Lines = std::vector<std::string>;
using testing_support::MachineFixture;

inline std::string const kRunStamp = R"(\d\d-\d\d-\d{4} @ \d\d:\d\d:\d\d)";

// Drive C monitored, every report item on.
inline Lines settings(bool record_turn_off_times, int auto_purge_days = 0)
{
    testing_support::SettingsLines settings;
    settings.auto_purge_days = auto_purge_days;
    settings.record_turn_off_times = record_turn_off_times;
    return settings.lines();
}

inline Lines log_lines(testing_support::ProgramRun const& run)
{
    return testing_support::lines_of(run.log);
}

inline bool has_line(testing_support::ProgramRun const& run, std::string const& line)
{
    return testing_support::has_line(run.log, line);
}

inline std::string msgbox(std::string const& title, char const* icon, char const* buttons, std::string const& text)
{
    return "msgbox title=\"" + title + "\" icon=" + icon + " buttons=" + buttons + " text=\"" + text + "\"";
}

inline std::string last_line(std::string const& text)
{
    auto lines = testing_support::lines_of(text);
    return lines.empty() ? std::string() : lines.back();
}

inline bool snapshot_complete(MachineFixture const& machine)
{
    return last_line(machine.read("ORNEX/Snapshot.dat")) == "*END SYSTEM.INI*" && !machine.exists("ORNEX/cs.txt");
}

// A first run with RecordTurnOffTimes off: leaves a complete snapshot.
// Returns its stamp line.
inline std::string first_run(MachineFixture& machine)
{
    machine.write_settings(settings(false));
    auto run = machine.run("ORNREC");
    if (run.status != 0 || !snapshot_complete(machine))
        throw std::runtime_error("first run failed: " + run.log + run.output);
    return testing_support::lines_of(machine.read("ORNEX/Snapshot.dat")).at(0);
}

// ORNREC started in the background (the toolkit headless, as at a log-on
// without a display) so that a test can send it the host's close requests.
class LiveRecorder {
public:
    explicit LiveRecorder(MachineFixture const& machine)
        : m_log(machine.prefix() / "live-log.txt")
    {
        auto exe = testing_support::program_path("ORNREC");
        auto out = machine.prefix() / "live-out.txt";
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
            setenv("KORVANE_UI", "headless", 1);
            setenv("KORVANE_UI_LOG", m_log.c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (!freopen(out.c_str(), "w", stdout) || !freopen(out.c_str(), "a", stderr))
                _exit(126);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~LiveRecorder()
    {
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    LiveRecorder(LiveRecorder const&) = delete;
    LiveRecorder& operator=(LiveRecorder const&) = delete;

    // Polls until `condition` holds; false after `seconds` or when the
    // program has ended meanwhile.
    bool wait_for(std::function<bool()> const& condition, int seconds = 30)
    {
        testing_support::eventually([&] { return condition() || !running(); }, std::chrono::seconds(seconds));
        return condition();
    }

    bool running()
    {
        if (m_status >= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    void send(int signal_number) { kill(m_pid, signal_number); }

    // The exit status, or -1 when the program did not end in time.
    int wait_exit(int seconds = 30)
    {
        wait_for([] { return false; }, seconds);
        return running() ? -1 : m_status;
    }

private:
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    int m_status = -1;
};

} // namespace frame_testing
