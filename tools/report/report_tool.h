#pragma once
// korvane-report: the machine's record read from a terminal, with the
// viewer's answers. `runs` lists the run entries with their turn-off times;
// `show` prints the report of a span of runs, or of the changes since the
// current start. The viewer's password holds here too.
//
// Exit status: 0 nothing changed in the span (or a listing was printed),
// 1 changes, 2 an error, stated on standard error in one line.

#include "base/result.h"
#include "platform/clock.h"
#include "tools/report/report_options.h"
#include "tools/report/report_reading.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ReportToolIo {
    std::istream& in; // the password with --password-stdin
    std::ostream& out;
    std::ostream& err;
    // Asks on the terminal without echo (platform::read_secret_from_terminal).
    std::function<korvane::Result<std::string>(std::string_view prompt)> ask_terminal;
    platform::Clock const& clock;                                  // today, for the recorder's busy markers
    std::string_view tool_name = "korvane-report";                 // at the start of every line on `err`
    std::string_view no_terminal_hint = " (use --password-stdin)"; // after "no terminal to ask on"
};

int run_report_tool(std::vector<std::string> const& arguments, ReportToolIo const& io);

// For another tool that shows a report as `show` does: the record opened (the
// settings read, the viewer's password passed when one is set), then the
// report of one run alone printed as `show --run RUN` prints it. Returns
// show's exit status.
[[nodiscard]] korvane::Result<ReportSources> open_record(ReportOptions const&, ReportToolIo const&);
int show_report(ReportSources const&, ReportOptions const&, ReportToolIo const&);

} // namespace tools
