#pragma once
// The setup's tests run korvane-machine as a host would: with the host's own
// folders (its desktop entries and configuration) inside the test machine's
// prefix, and, where a test needs it, as the first program of a session.

#include "tests/support/child_process.h"
#include "tests/support/machine_fixture.h"

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace setup_tests {

// The host's configuration and data folders, inside the machine's prefix.
inline std::map<std::string, std::string> host_env(testing_support::MachineFixture const& machine)
{
    return { { "XDG_CONFIG_HOME", (machine.prefix() / "host-config").string() },
        { "XDG_DATA_HOME", (machine.prefix() / "host-data").string() } };
}

// Starts korvane-machine with `arguments` on the machine, headless, as the
// first program of a host session of its own (a terminal or a desktop
// log-in); both its streams go to `output`. Returns its process id, which is
// the session's id.
inline pid_t start_tool_in_own_session(testing_support::MachineFixture const& machine,
    std::vector<std::string> const& arguments, std::string const& output = "/dev/null")
{
    testing_support::ArgumentVector const argv(testing_support::program_path("korvane-machine").string(), arguments);
    auto env = host_env(machine);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        for (auto const& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        testing_support::use_machine_headless(machine.prefix().c_str());
        if (!freopen(output.c_str(), "w", stdout) || !freopen(output.c_str(), "a", stderr))
            _exit(126);
        execv(argv.program(), argv.get());
        _exit(127);
    }
    return pid;
}

} // namespace setup_tests
