#pragma once
// The lists of a span of previous runs for the terminal report, read from
// the ReportFile in one pass without keeping every record: a record is kept
// as its place in the file (a few bytes), and its list is read again from
// those places when the output reaches it; the net effect keeps one track
// per distinct path instead. The lists are those read_period gives (and
// their net effect), entry for entry.

#include "base/result.h"
#include "survey/report_file.h"
#include "tools/report/shown_lists.h"
#include "viewer/reports/period_reading.h"

#include <memory>
#include <string>
#include <string_view>

namespace tools {

struct SpanRequest {
    std::string from, to; // header texts, as read_period takes them
    bool one_run = false; // the first run of the span alone
    bool net = false;     // the net effect of the span
};

// The span's lists; `runs` gets the span's run headers (not where each
// begins). The lists read the file again while they are shown.
[[nodiscard]] korvane::Result<std::unique_ptr<ShownLists>> read_span_lists(
    std::string const& report_path, SpanRequest const&, viewer::SpanRuns& runs);
// The same from a reader of a ReportFile at its start.
[[nodiscard]] korvane::Result<std::unique_ptr<ShownLists>> read_span_lists(
    survey::ReportFileReader, SpanRequest const&, viewer::SpanRuns& runs);

} // namespace tools
