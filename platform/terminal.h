#pragma once
// The host's controlling terminal, for a host tool that asks its user for a
// secret: the prompt is written to the terminal and the answer is typed
// without echo, whatever the tool's standard input and output are.

#include "base/result.h"

#include <string>
#include <string_view>

namespace platform {

// Writes `prompt`, reads one line with echo off and restores the terminal.
// Fails when the process has no terminal, when the line cannot be read, or
// when the user presses the interrupt or quit key (the terminal is restored
// first in every case).
[[nodiscard]] korvane::Result<std::string> read_secret_from_terminal(std::string_view prompt);

} // namespace platform
