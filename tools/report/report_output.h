#pragma once
// What korvane-report prints: a report as the report window shows it (the
// summary rows, then the list of every category that has entries, with its
// heading), and the list of runs with their turn-off times, each as text or
// as one JSON document (the schema is in the README).

#include "tools/report/report_reading.h"

#include <iosfwd>
#include <vector>

namespace tools {

struct ShownReport {
    SpanReport const& report;
    viewer::ChangeLists const& lists;          // as read, or their net effect
    std::vector<int> const* changes = nullptr; // net effect: how many changes make up each changed file
    bool size_only = false;
};

void write_report_text(ShownReport const&, std::ostream&);
void write_report_json(ShownReport const&, std::ostream&);

void write_runs_text(RunListing const&, std::ostream&);
void write_runs_json(RunListing const&, std::ostream&);

} // namespace tools
