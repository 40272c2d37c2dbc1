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
#include <gtest/gtest.h>
#include <iostream>
#include <map>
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

INSTANTIATE_TEST_SUITE_P(Shards, EarlySignals, ::testing::Range(0, kShards));

} // namespace
