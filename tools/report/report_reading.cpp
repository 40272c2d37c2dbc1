/*
 * Works out which runs are wanted and gets their changes, either from the recorder's ReportFile or
 * by comparing the machine with the current snapshot. read_span_report makes that choice: recorded
 * spans go through choose_previous_runs and read_span_lists, the current run through read_live.
 * Both ways wait on the recorder's busy markers before they read the lists, for wait_seconds at
 * the longest. What stops the work comes back as an error built by cannot; what only leaves the
 * result incomplete is added to the report's notes or failures. install_folder is joined to file
 * names as it stands, so it must end in a separator.
 */
#include "tools/report/report_reading.h"

#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/windows_path.h"
#include "survey/report_file.h"
#include "tools/report/net_effect.h"
#include "tools/report/run_choice.h"
#include "tools/report/span_lists.h"
#include "viewer/reports/busy_marker.h"
#include "viewer/reports/live_comparison.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tools {

namespace {

// The viewer's snapshot file name: the live comparison opens it under this name.
constexpr char kLiveSnapshotName[] = "snapshot.dat";

// what is a verb phrase without the word "cannot", such as "read the report". The path field stays
// empty because the other overloads put the path into the text.
korvane::Error cannot(std::string what)
{
    return korvane::Error { 0, std::move(what), "", "korvane-report" };
}

// A file of the machine as errors name it: its Windows path and, where it
// lies on the host, the host path too.
std::string where(std::string const& windows_path)
{
    auto host = platform::resolve(windows_path);
    if (!host)
        return windows_path;
    return windows_path + ", " + host->path.string();
}

// Wraps an error from below: "access denied" at C:\R.TXT, with what as "read the report", becomes
// "read the report: access denied (C:\R.TXT, HOST PATH)". Without a path the brackets are left
// out. Only the description and the path are carried over.
korvane::Error cannot(std::string what, korvane::Error const& why)
{
    std::string description = why.description;
    if (!why.path.empty())
        description += " (" + where(why.path) + ")";
    return cannot(std::move(what) + ": " + description);
}

korvane::Error cannot(std::string what, std::string const& why, std::string const& windows_path)
{
    return cannot(std::move(what) + ": " + why + " (" + where(windows_path) + ")");
}

// Whether a line is one the recorder writes as the first of a ReportFile: a
// run header or a turn-off line, of printable ASCII only.
bool is_first_report_line(survey::ReportEntry const& entry)
{
    if (entry.kind != survey::ReportEntryKind::RunHeader && entry.kind != survey::ReportEntryKind::TurnOff)
        return false;
    // The two bounds shut out bytes from 0x80 up whether char is signed or not: they are either
    // negative or above 127.
    return std::all_of(entry.line.begin(), entry.line.end(), [](char c) { return c >= 32 && c < 127; });
}

// Whether there is a ReportFile to read: nothing when there is none yet, an
// error when the name is a folder, cannot be read, or holds something that
// is no report (a recorder always begins the file with a run header or a
// turn-off line).
korvane::Result<bool> report_file_present(std::string const& report_path)
{
    auto host = platform::resolve(report_path);
    if (host && host->is_folder)
        return cannot("read the report", "it is a folder, not a file", report_path);
    if (!host || !host->exists)
        return false;
    auto reader = survey::ReportFileReader::open(report_path);
    if (!reader)
        return cannot("read the report", reader.error());
    // An empty file has no first entry and still counts as present; choose_previous_runs then
    // finds no headers and says so.
    auto first = reader->next();
    if (first && !is_first_report_line(*first))
        return cannot("read the report", "it is not a Korvane report file (it begins with no run header)", report_path);
    return true;
}

// The first line of the SnapshotFile (the current run's start), nothing when
// there is no SnapshotFile yet, an error when it cannot be read.
korvane::Result<std::optional<std::string>> snapshot_start(std::string const& snapshot_path)
{
    auto host = platform::resolve(snapshot_path);
    if (host && host->is_folder)
        return cannot("read the snapshot", "it is a folder, not a file", snapshot_path);
    if (!host || !host->exists)
        return std::optional<std::string>();
    auto snapshot = platform::TextReader::open(snapshot_path);
    if (!snapshot)
        return cannot("read the snapshot", snapshot.error());
    // An empty file gives an empty text, which callers can tell from the nothing of a missing
    // file; read_run_listing treats both as no current run.
    return std::optional<std::string>(snapshot->read_line().value_or(""));
}

// Waits while the recorder writes the ReportFile, as the viewer's wait window
// does, but not for ever.
korvane::Result<void> wait_for_recorder(std::string const& marker, int wait_seconds, platform::Clock const& clock)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
        auto state = viewer::busy_marker_state(marker, clock);
        if (!state)
            return cannot("read the busy marker", state.error());
        // Only a marker of today holds the reader up; any other state lets it go on at once. The
        // state is looked at before the deadline, so a wait of 0 seconds still gives one look.
        if (*state != viewer::MarkerState::Today)
            return {};
        if (std::chrono::steady_clock::now() >= until)
            return cannot("read the report: the recorder is still writing it (" + marker + ")");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The runs' notes; none, with a word about it, when they cannot be read.
survey::RunNotes read_run_notes(ReportSources const& sources, std::vector<std::string>& notes)
{
    auto read = survey::RunNotes::read(sources.install_folder);
    if (read)
        return std::move(*read);
    // Failing to read the notes does not fail the report. The description from cannot lacks that
    // word, so it is put in front here.
    notes.push_back("cannot " + cannot("read the run notes", read.error()).description + "; they are left out");
    return {};
}

// Unlike snapshot_start, this takes a failure to open as no current run; its callers only use the
// start as one more run to choose from.
std::optional<std::string> current_start(ReportSources const& sources)
{
    auto snapshot = platform::TextReader::open(sources.install_folder + kLiveSnapshotName);
    if (!snapshot)
        return std::nullopt;
    return snapshot->read_line();
}

// The notes of `runs` (each once), in their order.
std::vector<survey::RunNote> notes_of(std::vector<std::string> const& runs, survey::RunNotes const& notes)
{
    std::vector<survey::RunNote> found;
    for (auto const& run : runs) {
        auto note = notes.note_of(run);
        if (!note)
            continue;
        // Headers that differ only in case count as one run, and the first spelling is the one
        // kept.
        bool seen = false;
        for (auto const& known : found)
            seen = seen || platform::equals_ignoring_case(known.run, run);
        if (!seen)
            found.push_back({ run, *note });
    }
    return found;
}

korvane::Result<std::vector<std::string>> run_headers(std::string const& report_path)
{
    auto reader = survey::ReportFileReader::open(report_path);
    if (!reader)
        return cannot("read the report", reader.error());
    std::vector<std::string> headers;
    // Runs without a start have no header to be chosen by and are dropped. The order is kept,
    // since choose_previous_runs takes front() and back() as the ends of the default span.
    for (auto& run : viewer::read_run_times(*reader))
        if (run.start)
            headers.push_back(std::move(*run.start));
    return headers;
}

korvane::Result<SpanReport> read_previous_runs(ReportSources const& sources, SpanChoice const& choice)
{
    SpanReport report;
    auto span = choose_previous_runs(sources, choice, report.notes);
    if (!span)
        return span.error();
    // This call also fills report.runs, whose headers notes_of needs, so the notes can only be
    // gathered after it.
    auto lists = read_span_lists(span->report_path, { span->from, span->to, span->one_run, choice.net }, report.runs);
    if (!lists)
        return cannot("read the runs from " + span->from + " to " + span->to, lists.error());
    report.lists = std::move(*lists);
    report.run_notes = notes_of(report.runs.headers, span->run_notes);
    return report;
}

// Waits while the recorder writes the report or the snapshot, within the
// wait window; still busy then, says so as the viewer does.
korvane::Result<void> wait_for_recorder_before_live(ReportSources const& sources, int wait_seconds)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
        // Starts afresh in each round, because both markers must be free in the same one: with the
        // report marker gone but the snapshot marker set, the round is still busy.
        bool busy = false;
        for (auto const* marker : { common::kReportBusyMarker, common::kSnapshotBusyMarker }) {
            auto state = viewer::busy_marker_state(sources.install_folder + marker, *sources.clock);
            if (!state)
                return cannot("read the busy marker", state.error());
            busy = busy || *state == viewer::MarkerState::Today;
        }
        if (!busy)
            return {};
        if (std::chrono::steady_clock::now() >= until)
            return cannot("compare since the current start: " + std::string(common::kProductName)
                + viewer::kSnapshotBeingWrittenText);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

korvane::Result<SpanReport> read_live(ReportSources const& sources, int wait_seconds, bool net)
{
    std::string const snapshot_path = sources.install_folder + kLiveSnapshotName;
    auto started = snapshot_start(snapshot_path);
    if (!started)
        return started.error();
    if (!*started)
        return cannot(std::string("compare since the current start: ") + viewer::kNoSnapshotYetText);
    if (auto waited = wait_for_recorder_before_live(sources, wait_seconds); !waited)
        return waited.error();

    SpanReport report;
    report.live = true;
    report.started = **started;

    viewer::LiveSources live;
    live.snapshot_path = snapshot_path;
    live.snapshot_file_name = kLiveSnapshotName;
    live.install_folder = sources.install_folder;
    live.windows_folder = sources.windows_folder;
    live.settings = sources.settings;

    // The callbacks add to report while compare_since_start runs, so report has to outlive that
    // call. An unreadable drive becomes a note, the other two events become failures, and the
    // lists are returned in either case.
    viewer::LiveProgress progress;
    progress.drive_unreadable
        = [&report](char letter) { report.notes.push_back(viewer::drive_unreadable_text(letter)); };
    progress.error = [&report](korvane::Error const& error) {
        report.failures.push_back(cannot("compare everything since the current start", error));
    };
    progress.snapshot_incomplete = [&report] {
        report.failures.push_back(
            cannot(std::string("compare everything since the current start: ") + viewer::kSnapshotIncompleteText));
    };
    auto lists = viewer::compare_since_start(live, progress);
    if (net) {
        viewer::SpanRuns one_run; // the live comparison is a single span of one run
        auto effect = net_effect(lists, one_run);
        report.lists = std::make_unique<HeldLists>(std::move(effect.lists), std::move(effect.changes));
    } else {
        report.lists = std::make_unique<HeldLists>(std::move(lists));
    }
    report.run_notes = notes_of({ report.started }, read_run_notes(sources, report.notes));
    return report;
}

// The run --run names, when it is the current one (its report is the live one).
korvane::Result<bool> names_current_run(ReportSources const& sources, std::string const& asked)
{
    // This list is thrown away: read_live and choose_previous_runs read the run notes again and
    // pass on any trouble there, so it would otherwise be told twice.
    std::vector<std::string> notes;
    auto run_notes = read_run_notes(sources, notes);
    std::vector<std::string> headers;
    std::string const report_path = sources.install_folder + common::kReportFileName;
    auto present = report_file_present(report_path);
    if (!present)
        return present.error();
    if (*present) {
        auto read = run_headers(report_path);
        if (!read)
            return read.error();
        headers = std::move(*read);
    }
    auto current = current_start(sources);
    auto chosen = choose_noted_run(headers, current, run_notes, asked);
    if (!chosen)
        return chosen.error();
    // The current run is the live one only while the report does not hold it. With headers A and B
    // and a current start C, a choice of C gives true and a choice of B gives false.
    bool const recorded = std::any_of(headers.begin(), headers.end(),
        [&](std::string const& header) { return platform::equals_ignoring_case(header, *chosen); });
    return !recorded;
}

} // namespace

// Settles the two ends of a recorded span. The steps build on each other: the file is present, the
// recorder is done, the headers are read, and then the choice is made among them.
korvane::Result<ChosenSpan> choose_previous_runs(
    ReportSources const& sources, SpanChoice const& choice, std::vector<std::string>& notes)
{
    ChosenSpan span;
    span.report_path = sources.install_folder + common::kReportFileName;
    auto present = report_file_present(span.report_path);
    if (!present)
        return present.error();
    if (!*present) {
        if (choice.from || choice.to || choice.run)
            return cannot("find run \""
                + *(choice.run        ? choice.run
                        : choice.from ? choice.from
                                      : choice.to)
                + "\": no runs are recorded yet");
        return cannot("report previous runs: no runs are recorded yet");
    }
    // The wait comes before the headers are read, so that a file still being written is not taken
    // for the full list of runs.
    if (auto waited
        = wait_for_recorder(sources.install_folder + common::kReportBusyMarker, choice.wait_seconds, *sources.clock);
        !waited)
        return waited.error();
    auto headers = run_headers(span.report_path);
    if (!headers)
        return headers.error();
    // A report may begin with a turn-off line and hold no start at all. front() and back() below
    // rely on this check.
    if (headers->empty())
        return cannot("report previous runs: the report holds no runs");
    span.run_notes = read_run_notes(sources, notes);
    std::optional<std::string> chosen_run;
    if (choice.run) {
        auto chosen = choose_noted_run(*headers, current_start(sources), span.run_notes, *choice.run);
        if (!chosen)
            return chosen.error();
        chosen_run = std::move(*chosen);
    }
    // With headers A, B and C, no choice gives A to C, from at B gives B to C, to at B gives A to
    // B, and run at B gives B to B.
    auto from = chosen_run ? korvane::Result<std::string>(*chosen_run)
        : choice.from      ? choose_run(*headers, *choice.from)
                           : korvane::Result<std::string>(headers->front());
    if (!from)
        return from.error();
    auto to = chosen_run ? korvane::Result<std::string>(*chosen_run)
        : choice.to      ? choose_run(*headers, *choice.to)
                         : korvane::Result<std::string>(headers->back());
    if (!to)
        return to.error();
    span.from = std::move(*from);
    span.to = std::move(*to);
    // Set for run only; from and to naming the same run leave it false.
    span.one_run = chosen_run.has_value();
    return span;
}

korvane::Result<SpanReport> read_span_report(ReportSources const& sources, SpanChoice const& choice)
{
    // Stays true for a live request, where the report is not looked at here; the value does not
    // matter then, because live alone already leads to read_live below.
    bool no_report = true;
    if (!choice.live) {
        auto present = report_file_present(sources.install_folder + common::kReportFileName);
        if (!present)
            return present.error();
        no_report = !*present;
    }
    if (choice.run) {
        auto current = names_current_run(sources, *choice.run);
        if (!current)
            return current.error();
        if (*current)
            return read_live(sources, choice.wait_seconds, choice.net);
    }
    // With no report yet and no ends asked for, the changes since the current start are the
    // default. Past this point a missing report means that from or to is set, so the dereference
    // in the error text holds.
    if (choice.live || (no_report && !choice.from && !choice.to))
        return read_live(sources, choice.wait_seconds, choice.net);
    if (no_report)
        return cannot("find run \"" + *(choice.from ? choice.from : choice.to) + "\": no runs are recorded yet");
    return read_previous_runs(sources, choice);
}

// Neither file has to exist: a missing report leaves runs empty, and a missing snapshot leaves
// current_start unset. One that is there but cannot be opened ends the listing with an error.
korvane::Result<RunListing> read_run_listing(ReportSources const& sources)
{
    RunListing listing;
    std::string const report_path = sources.install_folder + common::kReportFileName;
    auto present = report_file_present(report_path);
    if (!present)
        return present.error();
    if (*present) {
        auto reader = survey::ReportFileReader::open(report_path);
        if (!reader)
            return cannot("read the report", reader.error());
        listing.runs = viewer::read_run_times(*reader);
    }
    auto started = snapshot_start(sources.install_folder + kLiveSnapshotName);
    if (!started)
        return started.error();
    if (*started && !(*started)->empty())
        listing.current_start = std::move(*started);
    listing.run_notes = read_run_notes(sources, listing.notes);
    return listing;
}

} // namespace tools
