#pragma once
// The host's controlling terminal, for a host tool that asks its user for a
// secret: the prompt is written to the terminal and the answer is typed
// without echo, whatever the tool's standard input and output are.

#include "base/result.h"

#include <string>
#include <string_view>

namespace platform {

// Writes `prompt`, reads one line with echo off and restores the terminal.
// Fails when the process has no terminal or the line cannot be read; with
// kUserInterrupt when the user presses the interrupt or quit key; with
// kInputPastEndOfFile when the input ends (the end-of-file key on an empty
// line, a terminal that hangs up) before the line is finished. The terminal
// is put back in every case, also when a signal that ends the program
// (terminate, hang-up, interrupt, quit) arrives meanwhile: then the terminal
// is restored first and the signal takes its usual course afterwards.
[[nodiscard]] korvane::Result<std::string> read_secret_from_terminal(std::string_view prompt);

} // namespace platform
