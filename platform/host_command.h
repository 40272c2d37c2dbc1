#pragma once
// A host command (not a program of the machine) run in the foreground on the
// user's terminal, for `korvane-machine watch`: found on the PATH, given the
// terminal while it runs (it reads and writes it, and the terminal's
// interrupt and stop keys reach it, not the tool), and handed the close
// requests that reach the tool itself. A stop (Ctrl-Z) stops the tool with
// it, and `fg` goes on with both.

#include "base/result.h"

#include <string>
#include <vector>

namespace platform {

// Runs `command` (its first element the program) and returns its exit
// status, 128 + the signal that ended it, 127 when it was not found and 126
// when it could not be run (the error then says why). The caller has called
// watch_host_close_requests: requests taken meanwhile go on to the command
// (Windows ending as SIGTERM, task list as SIGINT).
struct CommandEnd {
    int status = 0;
    std::string failure; // why it could not be started, "" when it ran
};
[[nodiscard]] CommandEnd run_host_command(std::vector<std::string> const& command);

} // namespace platform
