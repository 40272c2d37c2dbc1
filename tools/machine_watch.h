#pragma once
// korvane-machine watch: what did this command change? A run is recorded
// right before COMMAND (so earlier changes stay in their own run) and right
// after it, and the report of COMMAND's run alone is printed as
// `korvane-report show` prints it. The run carries a note: the command line,
// or --note.
//
// A resident recorder first notes its turn-off (as at a shut-down) and is
// started again after, as at a log-on; the recorder runs of the watch itself
// end when their work is done. One watch at a time per machine; a watch is
// refused while a recorder is recording a run.
//
// Exit status: COMMAND's own when it failed (the report is still printed),
// else 0 when nothing changed and 1 when something did; 2 when the watch
// itself could not be done.

#include "tools/report/report_options.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct WatchOptions {
    std::optional<std::string> note; // the run's note; the command line when not given
    OutputFormat format = OutputFormat::Text;
    std::vector<std::string> command; // COMMAND and its arguments
};

// The arguments after "watch": [--note TEXT] [--format text|json] [--] COMMAND [ARGS...].
[[nodiscard]] korvane::Result<WatchOptions> parse_watch_options(std::vector<std::string> const& arguments);

// The note a command line gets: its words joined by blanks, each quoted as a
// shell would need it.
std::string command_line_note(std::vector<std::string> const& command);

int watch(WatchOptions const&, std::ostream& out, std::ostream& err);

} // namespace tools
