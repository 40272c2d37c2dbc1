// Close signals in the first milliseconds of a recorder that korvane-machine
// started: the tool starts it with them blocked, the mask passes through
// exec, and the recorder unblocks them once its handler stands, so none ends
// it by the default action. Each trial signals the recorder's own process a
// few milliseconds after its start; KORVANE_ATTACK_TIMES multiplies the
// trials (bench/concurrent_writers.sh runs ten times the usual).
#include "tests/setup/machine_tool_session.h"
#include "tests/support/attack_trials.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/settings_lines.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using setup_tests::host_env;
using setup_tests::start_tool_in_own_session;
using testing_support::attack_trials;
using testing_support::MachineFixture;
namespace fs = std::filesystem;

namespace {

constexpr int kShards = 4;

// A sanitizer build loads the window libraries at the start (ui/CMakeLists.txt).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kWindowLibrariesAtStart = true;
#else
constexpr bool kWindowLibrariesAtStart = false;
#endif

// The recorder's process id, from the record the tool keeps of it.
pid_t started_recorder(MachineFixture const& machine)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        std::error_code error;
        for (auto const& entry : fs::directory_iterator(machine.prefix() / "run", error)) {
            auto name = entry.path().filename().string();
            if (name.rfind("ORNREC.", 0) == 0)
                return static_cast<pid_t>(std::atoi(name.substr(7).c_str()));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return -1;
}

class EarlySignals : public ::testing::TestWithParam<int> { };

TEST_P(EarlySignals, AreHeldUntilTheGuardStands)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    machine.write_settings(testing_support::ending_recorder_settings().lines());
    int const trials = attack_trials(24);
    std::map<std::string, int> counts;
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        static int const signals[] = { SIGTERM, SIGHUP, SIGINT };
        int const signal = signals[k % 3];
        auto delay = std::chrono::microseconds((k / 3 % 9) * 1500);
        SCOPED_TRACE("trial " + std::to_string(k) + " signal " + std::to_string(signal));
        std::error_code ignored;
        fs::remove_all(machine.prefix() / "run", ignored);
        pid_t tool = start_tool_in_own_session(machine, { "run", "C:\\ORNEX\\ORNREC.exe" });
        pid_t recorder = started_recorder(machine);
        ASSERT_GT(recorder, 0);
        std::this_thread::sleep_for(delay);
        kill(recorder, signal);
        int status = 0;
        ASSERT_EQ(waitpid(tool, &status, 0), tool);
        // The tool ends with its program's status: 128 and more for a signal.
        bool by_default_action = !WIFEXITED(status) || WEXITSTATUS(status) >= 128;
        counts[by_default_action ? "ended by the default action" : "handled"] += 1;
        EXPECT_FALSE(by_default_action) << "status " << status;
        ++run;
    }
    std::cout << "attack signals in the first milliseconds: trials " << run << ";";
    for (auto const& [what, count] : counts)
        std::cout << " " << what << " " << count;
    std::cout << std::endl;
}

// Whether the process's handlers of the three close signals stand, from the
// kernel's own record of the signals it catches (/proc/PID/status, SigCgt).
std::optional<bool> catches_close_signals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
            return std::nullopt; // ended, not yet waited for
        if (line.rfind("SigCgt:", 0) != 0)
            continue;
        unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        unsigned long long wanted = (1ull << (SIGHUP - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
        return (caught & wanted) == wanted;
    }
    return std::nullopt; // the process has ended
}

std::string read_all(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A recorder started some other way than by korvane-machine gets no blocked
// signals: a close signal before its handler stands takes the default
// action (the libraries it loads before main are few, so that window is
// short; the bench counts it). Once the handler stands, which it does before
// any window library is loaded (the recorder, with windows chosen, loads
// none at all), every close signal is handled.
TEST_P(EarlySignals, WithoutTheMachineToolAreHandledOnceTheHandlerStands)
{
    MachineFixture machine;
    ASSERT_EQ(machine.run("ORNSETUP", {}, host_env(machine)).status, 0);
    machine.write_settings(testing_support::ending_recorder_settings().lines());
    auto recorder_program = testing_support::program_path("ORNREC").string();
    int const trials = attack_trials(12);
    int run = 0;
    for (int k = GetParam(); k < trials; k += kShards) {
        static int const signals[] = { SIGTERM, SIGHUP, SIGINT };
        int const signal = signals[k % 3];
        SCOPED_TRACE("trial " + std::to_string(k) + " signal " + std::to_string(signal));
        pid_t recorder = fork();
        if (recorder == 0) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
            // Windows chosen, but no display to show them on: a question
            // of the guard (a signal while a marker is there) loads the
            // window backend, finds no display and is answered headless.
            setenv("KORVANE_UI", "qt", 1);
            unsetenv("QT_QPA_PLATFORM");
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(126);
            execl(recorder_program.c_str(), recorder_program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(recorder, 0);
        std::optional<bool> handler;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((handler = catches_close_signals(recorder)) && !*handler && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
        EXPECT_TRUE(!handler || *handler) << "no handler after 20 s";
        if (handler && *handler) {
            auto maps = read_all("/proc/" + std::to_string(recorder) + "/maps");
            if (!kWindowLibrariesAtStart) {
                EXPECT_EQ(maps.find("libQt6"), std::string::npos) << "window libraries loaded before the handler stood";
            }
            kill(recorder, signal);
        }
        int status = 0;
        ASSERT_EQ(waitpid(recorder, &status, 0), recorder);
        EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
        ++run;
    }
    std::cout << "signals once the handler stands, without korvane-machine: trials " << run << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Shards, EarlySignals, ::testing::Range(0, kShards));

} // namespace
