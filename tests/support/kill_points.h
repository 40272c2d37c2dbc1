#pragma once
// Crash injection: a program of the build is started against a machine and
// killed (SIGKILL, as a power cut would end it) after a chosen delay; the
// caller then checks what the kill left and runs the program again to the end.
// The kill points spread over the measured length of one uninterrupted run.
// KORVANE_CRASH_POINTS sets how many a test runs in all (bench/crash_injection.sh).

#include "tests/support/machine_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

// How many kill points a test runs in all: KORVANE_CRASH_POINTS, else `usual`.
inline int crash_points(int usual)
{
    char const* text = std::getenv("KORVANE_CRASH_POINTS");
    int points = text ? std::atoi(text) : 0;
    return points > 0 ? points : usual;
}

struct KilledRun {
    bool ended_first = false; // the program had ended before the kill came
    int status = -1;          // its exit status when it ended first
};

// Runs `program` (script lines for the toolkit, as MachineFixture::run does)
// and kills it `delay` after its start or, with a `trigger` (a host path),
// `delay` after that file appears.
inline KilledRun run_and_kill(MachineFixture const& machine, std::string const& program,
    std::vector<std::string> const& script, std::chrono::microseconds delay, std::filesystem::path const& trigger = {})
{
    static int counter = 0;
    auto script_path = machine.prefix() / ("kill-script-" + std::to_string(counter) + ".txt");
    auto log_path = machine.prefix() / ("kill-log-" + std::to_string(counter++) + ".txt");
    {
        std::string text;
        for (auto const& line : script)
            text += line + "\n";
        FILE* out = std::fopen(script_path.c_str(), "w");
        if (!out)
            throw std::runtime_error("cannot write the script");
        std::fputs(text.c_str(), out);
        std::fclose(out);
    }
    auto exe = program_path(program);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
        setenv("KORVANE_UI", ("script:" + script_path.string()).c_str(), 1);
        setenv("KORVANE_UI_LOG", log_path.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        if (chdir(machine.prefix().c_str()) != 0)
            _exit(126);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    KilledRun result;
    int status = 0;
    auto ended = [&] {
        if (waitpid(pid, &status, WNOHANG) != pid)
            return false;
        result.ended_first = true;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    };
    if (!trigger.empty()) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(trigger) && std::chrono::steady_clock::now() < give_up) {
            if (ended())
                return result;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    auto deadline = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ended())
            return result;
        auto left = deadline - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::microseconds(200)));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        result.ended_first = true;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

// Copies a tree keeping modification times, links and modes (cp -a): the
// dates a snapshot holds must be the same in every copy.
inline void copy_tree(std::filesystem::path const& from, std::filesystem::path const& to)
{
    std::error_code ignored;
    std::filesystem::remove_all(to, ignored);
    std::string command = "cp -a '" + from.string() + "' '" + to.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("copy failed: " + command);
}

// The delay of kill point `k` of `count`, spread evenly over a little more
// than `length` (the last ones find the program ended or ending).
inline std::chrono::microseconds kill_delay(int k, int count, std::chrono::microseconds length)
{
    double fraction = (k + 0.5) / count * 1.1;
    return std::chrono::microseconds(static_cast<long long>(fraction * static_cast<double>(length.count())));
}

} // namespace testing_support

// The kill points run once, in the headless pass of the suite: the pass on
// real windows (KORVANE_TEST_UI=qt) would only repeat them.
#define SKIP_IN_THE_WINDOWED_PASS()                                                                                    \
    if (char const* ui = std::getenv("KORVANE_TEST_UI"); ui && std::string(ui) == "qt")                                \
    GTEST_SKIP() << "the kill points run in the headless pass"
