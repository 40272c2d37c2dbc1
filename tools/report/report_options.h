#pragma once
// The command line of korvane-report.

#include "base/result.h"

#include <optional>
#include <string>
#include <vector>

namespace tools {

enum class ReportCommand { Runs, Show, Fleet, Help, Version };
// Jsonl: one JSON object a line, for `show` only: a record each, with the journal's field names.
enum class OutputFormat { Text, Json, Jsonl };

struct ReportOptions {
    ReportCommand command = ReportCommand::Show;
    OutputFormat format = OutputFormat::Text;
    bool password_stdin = false;     // the password is the first line of standard input
    std::optional<std::string> from; // a run entry, a unique prefix of one, "first" or "last"
    std::optional<std::string> to;
    std::optional<std::string> run; // one run alone: its entry or its note, or a unique beginning of one
    bool live = false;              // the changes since the current start
    bool net = false;               // the net effect of the span
    bool size_only = false;         // changed files only when their size changed
    int wait_seconds = 30;          // how long to wait while the recorder writes the report
    // fleet: the collector's journal folder, the span of time, the records' path pattern.
    std::string journal_directory;
    std::optional<std::string> since, until;
    std::optional<std::string> path;
};

// Options may stand before or after the command; "--name=value" and
// "--name value" are both understood. The error names what was not.
[[nodiscard]] korvane::Result<ReportOptions> parse_report_options(std::vector<std::string> const& arguments);

std::string report_usage();

} // namespace tools
