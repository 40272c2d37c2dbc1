#pragma once
// The report korvane-report shows, read as the viewer reads it: the span of
// previous runs from the ReportFile (the viewer's one reader and its
// period reading), or the live comparison since the current start. Nothing
// is written: a busy marker left over from an earlier day is passed over as
// the viewer would delete it, and one of today's is waited for.

#include "base/result.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "survey/run_notes.h"
#include "tools/report/shown_lists.h"
#include "viewer/reports/change_lists.h"
#include "viewer/reports/period_reading.h"
#include "viewer/reports/start_time_list.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ReportSources {
    platform::Clock const* clock = &platform::system_clock(); // today, for the busy markers
    std::string install_folder;                               // ends in a backslash
    std::string windows_folder;                               // ends in a backslash
    common::Settings settings;
};

struct SpanReport {
    bool live = false;
    std::string started;                    // live: the current run's start, the snapshot's first line
    viewer::SpanRuns runs;                  // previous runs: the span's run headers
    std::unique_ptr<ShownLists> lists;      // what the report shows: as recorded, or the net effect
    std::vector<survey::RunNote> run_notes; // the notes of the span's runs (live: of the current run), in order
    std::vector<std::string> notes;         // what the viewer says and goes on after (a drive it cannot read)
    std::vector<korvane::Error> failures;   // steps that failed: the lists are incomplete
};

struct SpanChoice {
    std::optional<std::string> from, to; // RUN arguments; the first and the last run when not given
    std::optional<std::string> run;      // one run alone, by its entry or its note (the current run: live)
    bool live = false;
    int wait_seconds = 30;
    bool net = false; // the net effect of the span
};

// The report of the span chosen. Without a ReportFile and without --from and
// --to the span is the live one, as the viewer's window then offers only it.
[[nodiscard]] korvane::Result<SpanReport> read_span_report(ReportSources const&, SpanChoice const&);

// The first and the last run of a span of previous runs, as `show` reads it
// (the header texts), once the recorder is not writing the report. With
// --run the span is that run alone (`one_run`: its first run). Words about
// the reading (notes that cannot be read) go to `notes`.
struct ChosenSpan {
    std::string report_path;
    std::string from, to;
    bool one_run = false;
    survey::RunNotes run_notes;
};
[[nodiscard]] korvane::Result<ChosenSpan> choose_previous_runs(
    ReportSources const&, SpanChoice const&, std::vector<std::string>& notes);

// The runs of the ReportFile with their turn-off times (none without one),
// the current run's start (nothing without a SnapshotFile), and the runs' notes.
struct RunListing {
    std::vector<viewer::RunTimes> runs;
    std::optional<std::string> current_start;
    survey::RunNotes run_notes;
    std::vector<std::string> notes; // what was passed over (notes that cannot be read)
};
[[nodiscard]] korvane::Result<RunListing> read_run_listing(ReportSources const&);

} // namespace tools
