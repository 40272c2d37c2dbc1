#pragma once
// What korvane-report prints: a report as the report window shows it (the
// summary rows, then the list of every category that has entries, with its
// heading), and the list of runs with their turn-off times, each as text or
// as one JSON document (the schema is in the README).

#include "tools/report/report_reading.h"
#include "tools/report/shown_lists.h"

#include <iosfwd>
#include <vector>

namespace tools {

struct ShownReport {
    SpanReport const& report;
    ShownLists const& lists; // as read, or their net effect
    bool net = false;        // the lists are the net effect: each changed file says how many changes make it up
    bool size_only = false;
};

void write_report_text(ShownReport const&, std::ostream&);
void write_report_json(ShownReport const&, std::ostream&);

void write_runs_text(RunListing const&, std::ostream&);
void write_runs_json(RunListing const&, std::ostream&);

} // namespace tools
