#pragma once
// Runs the built korvane-report against a test machine: its own session (so
// it has no terminal to ask on), standard input from a text, standard output
// and standard error kept apart.

#include "tests/support/machine_fixture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools_tests {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Where the tool's standard output goes: a file (kept in ToolRun::out), a
// full disk (/dev/full), or a pipe whose reader has gone, with SIGPIPE ignored.
enum class ToolOutput { File, FullDisk, ClosedPipe };

ToolRun run_tool(testing_support::MachineFixture const&, std::string const& program,
    std::vector<std::string> const& arguments, std::optional<std::string> const& input = std::nullopt,
    ToolOutput output = ToolOutput::File,
    std::optional<std::filesystem::path> const& prefix = std::nullopt); // the machine's, unless given

// Runs the tool on a pseudo-terminal of its own (its /dev/tty) with standard
// output and standard error to files, and types `keys` once `prompt` shows.
ToolRun run_tool_on_terminal(testing_support::MachineFixture const&, std::string const& program,
    std::vector<std::string> const& arguments, std::string const& prompt, std::string const& keys);

inline ToolRun run_report(testing_support::MachineFixture const& machine, std::vector<std::string> const& arguments,
    std::optional<std::string> const& input = std::nullopt)
{
    return run_tool(machine, "korvane-report", arguments, input);
}

// The text report cut into its parts: the span line and the notes under it,
// the summary rows ("Caption: value"), and each list under its heading,
// without the indent.
struct TextReport {
    std::string span;
    std::vector<std::string> run_notes;
    std::vector<std::string> summary;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> const* list(std::string const& heading) const;
};
TextReport parse_text_report(std::string const& text);

} // namespace tools_tests
