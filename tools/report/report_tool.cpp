/*
 * Takes a command line through to printed output and an exit status. Help, version and the fleet
 * query are answered without opening a machine. The other two commands first go through
 * open_record, which finds the machine, reads its settings and then holds the caller to the
 * password, so the record's runs are read after the lock has been passed. Errors travel upward as
 * values and become one line on `err` in fail, which also supplies status 2. Reports and listings
 * go to `out`, while notes and failures go to `err`, so the output can be piped on its own.
 */
#include "tools/report/report_tool.h"

#include "common/install_folders.h"
#include "common/program_files.h"
#include "common/settings.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "tools/report/fleet_report.h"
#include "tools/report/journal_lines.h"
#include "tools/report/report_options.h"
#include "tools/report/report_output.h"
#include "tools/report/report_reading.h"
#include "viewer/reports/report_content.h"
#include "viewer/reports/report_password.h"

#include <chrono>
#include <istream>
#include <ostream>

namespace tools {

namespace {

constexpr int kNothingChanged = 0;
constexpr int kChanges = 1;
constexpr int kError = 2;
constexpr int kInterrupted = 128 + 2; // as a shell gives a program ended by SIGINT

constexpr char kToolName[] = "korvane-report";

// The text follows the word "cannot", so each description handed in begins with a verb: "find the
// machine: ..." prints as "korvane-report: cannot find the machine: ...". The status is returned
// so that a caller can report and leave in one statement.
int fail(ReportToolIo const& io, std::string const& what)
{
    io.err << io.tool_name << ": cannot " << platform::escape_control_bytes(what) << "\n";
    return kError;
}

// The error's number is not printed, so a caller that treats some number specially must test it
// before coming here, as run_report_tool does for the interrupt key.
int fail(ReportToolIo const& io, korvane::Error const& error)
{
    return fail(io, error.description);
}

std::string help_text()
{
    return "korvane-report: the record of a Korvane machine, read from a terminal.\n\n" + report_usage()
        + "\n"
          "  runs               the run entries as the viewer's date lists give them, each with its\n"
          "                     turn-off times, then the current run\n"
          "  show               the report of a span of previous runs, as the report window shows it;\n"
          "                     by default the first run through the last (the live report when\n"
          "                     no run is recorded yet)\n"
          "  --from RUN         the span's first run: an entry as listed, a unique beginning of one,\n"
          "  --to RUN           first or last\n"
          "  --live             the changes since the current start\n"
          "  --run NOTE-OR-RUN  one run alone, named by its entry or its note (or the beginning\n"
          "                     of exactly one); the current run gives the live report\n"
          "  --net              the net effect of the span, not every change of every run\n"
          "  --size-only        changed files only when their size changed\n"
          "  --wait SECONDS     how long to wait while the recorder writes the report (30)\n"
          "  --format json      one JSON document instead of text\n"
          "  --format jsonl     show: one JSON object a line per record, with the journal's field names\n"
          "  fleet              a collector's journal: each machine's runs with their counts\n"
          "  --journal-directory DIR  the collector's journal files\n"
          "  --since TIME       runs logged from TIME (YYYY-MM-DD [HH:MM[:SS]], today, yesterday, now,\n"
          "  --until TIME       @SECONDS) up to TIME\n"
          "  --path PATTERN     also the records whose path matches PATTERN (D:\\bin\\*); status 1 when any\n"
          "  --password-stdin   the viewer's password is the first line of standard input\n\n"
          "The machine is $KORVANE_PREFIX, else ~/.local/share/korvane. Exit status: 0 nothing\n"
          "changed in the span (fleet: no record matched), 1 changes (records matched), 2 an error.\n";
}

// The viewer's lock: the password, when one is set, from the terminal
// without echo or from the first line of standard input.
korvane::Result<void> pass_password_lock(
    common::PasswordRecord const& password, ReportOptions const& options, ReportToolIo const& io)
{
    // The number is 0 here; the terminal branch below puts the number of its own error back in,
    // because run_report_tool decides by it.
    auto refused = [](std::string what) { return korvane::Error { 0, std::move(what), "", kToolName }; };
    if (!password.is_set())
        return {};
    std::string typed;
    if (options.password_stdin) {
        // getline fails when the input ends before a single character. An empty line is read
        // successfully and goes on to the check as an empty password, and a last line without a
        // line end is accepted too.
        if (!std::getline(io.in, typed))
            return refused("read the password from standard input");
        // getline stops at the line feed, so input with CR LF line ends leaves the carriage return
        // on the password: "abc\r" becomes "abc".
        if (!typed.empty() && typed.back() == '\r')
            typed.pop_back();
    } else {
        // `ask_terminal` may be left empty by the caller. Calling an empty std::function throws,
        // so that case is turned into an ordinary error here.
        auto asked = io.ask_terminal ? io.ask_terminal("Input Password: ")
                                     : korvane::Result<std::string>(refused("no terminal to ask on"));
        if (!asked) {
            auto why = refused("ask for the password: " + asked.error().description);
            // Keeps the number of the terminal's error under the new wording; without it an
            // interrupt at the prompt would end with status 2 instead of 130.
            why.number = asked.error().number;
            // Someone who pressed the interrupt key or ended the input had a prompt to answer, so
            // the hint about another way to give the password is added for other failures alone.
            if (why.number != platform::kUserInterrupt && why.number != platform::kInputPastEndOfFile)
                why.description += io.no_terminal_hint;
            return why;
        }
        typed = std::move(*asked);
    }
    if (!viewer::password_admits(password, typed))
        return refused(std::string("open the record: ") + viewer::kInvalidPasswordText);
    return {};
}

// Where the settings file is, for an error about it: its Windows path and its
// host path, or the machine that holds no installation.
std::string settings_place(std::string const& install_folder)
{
    auto const& machine = platform::machine();
    std::string settings_path = install_folder + common::kSettingsFileName;
    auto host = platform::resolve(settings_path);
    // When even the folder that should hold the settings does not exist, naming a file path would
    // help nobody, so the text speaks of the installation instead. Otherwise both forms of the
    // path are given.
    if (!host || !host->parent_exists)
        return "Korvane is not installed in the machine at " + machine.prefix().string()
            + "; ORNSETUP installs it, or set KORVANE_PREFIX to the folder of another machine";
    return settings_path + ", " + host->path.string();
}

korvane::Result<ReportSources> read_sources(ReportToolIo const& io)
{
    // Comes before the folder lookups and the settings, so that a machine that does not exist is
    // reported as such and not as missing settings.
    if (!platform::machine_is_made(platform::machine()))
        return korvane::Error { 0, "find the machine: " + platform::no_machine_text(platform::machine()), "",
            kToolName };
    ReportSources sources;
    // Borrowed, not copied: the clock behind `io` must outlive the sources returned.
    sources.clock = &io.clock;
    sources.install_folder = common::find_install_folder();
    sources.windows_folder = common::windows_folder();
    auto read = common::read_settings(sources.install_folder, common::SettingsReader::Viewer);
    // Holds `sources` by reference and reads the install folder when called, so it can be used
    // from here on, where that folder is set.
    auto settings_error = [&sources](char const* text) {
        return korvane::Error { 0,
            std::string("read the settings: ") + text + " (" + settings_place(sources.install_folder) + ")", "",
            kToolName };
    };
    switch (read.problem) {
    case common::SettingsProblem::Missing:
        return settings_error(common::kSettingsMissingText);
    case common::SettingsProblem::Damaged:
        return settings_error(common::kSettingsDamagedText);
    case common::SettingsProblem::None:
        break;
    }
    // As in the viewer: a password that cannot be read is dropped, with a word about it.
    if (read.password_problem)
        io.err << io.tool_name << ": " << common::kPasswordProblemText << "\n";
    sources.settings = std::move(read.settings);
    return sources;
}

} // namespace

// An error is passed on unchanged, number included, so the caller can still tell an interrupted
// prompt from a failure.
korvane::Result<ReportSources> open_record(ReportOptions const& options, ReportToolIo const& io)
{
    auto sources = read_sources(io);
    if (!sources)
        return sources.error();
    // The password record is part of the settings, so this can come no earlier than reading them.
    // The sources reach the caller when the lock has been passed, or when no password is set.
    if (auto passed = pass_password_lock(sources->settings.password, options, io); !passed)
        return passed.error();
    return sources;
}

namespace {

int show_jsonl(ReportSources const& sources, ReportOptions const& options, ReportToolIo const& io)
{
    // The braces fill SpanChoice by position: from, to, run, live, wait_seconds. `live` is false,
    // as this form is written from recorded runs. A field added in the middle of SpanChoice would
    // shift the values here and in show_report.
    auto changed
        = write_span_jsonl(sources, { options.from, options.to, options.run, false, options.wait_seconds }, io.out);
    if (!changed)
        return fail(io, changed.error());
    // Two different questions are put to `changed`: tested by itself it says whether the writing
    // succeeded, and dereferenced it says whether there was a change to report.
    return *changed ? kChanges : kNothingChanged;
}

} // namespace

// The status is settled after the report is written, since reading the lists again while they are
// printed can itself fail.
int show_report(ReportSources const& sources, ReportOptions const& options, ReportToolIo const& io)
{
    if (options.format == OutputFormat::Jsonl)
        return show_jsonl(sources, options, io);
    auto report = read_span_report(
        sources, { options.from, options.to, options.run, options.live, options.wait_seconds, options.net });
    if (!report)
        return fail(io, report.error());

    // `shown` refers to the lists that `report` owns, so `report` must stay alive and keep its
    // lists until the last use of `shown` below.
    ShownReport shown { *report, *report->lists, options.net, options.size_only };
    if (options.format == OutputFormat::Json)
        write_report_json(shown, io.out);
    else
        write_report_text(shown, io.out);
    // Flushed before anything goes to `err`, so that on a shared terminal the report stands ahead
    // of the notes and failures about it.
    io.out.flush();
    // The writers above pull records from the file as they print, so this can be asked only after
    // them. The report is already out by then; what the failure still changes is the exit status.
    if (auto failure = report->lists->read_again_failure())
        report->failures.push_back(
            korvane::Error { 0, "read the report again: " + failure->description, "", kToolName });

    // Notes are printed but leave the status alone, unlike the failures below.
    for (auto const& note : report->notes)
        io.err << io.tool_name << ": " << platform::escape_control_bytes(note) << "\n";
    // Failures outrank the answer about changes: with incomplete lists, "nothing changed" could
    // not be relied on. Each is stated on its own line.
    if (!report->failures.empty()) {
        for (auto const& failure : report->failures)
            fail(io, failure);
        return kError;
    }
    return reports_a_change(shown.lists.counts()) ? kChanges : kNothingChanged;
}

namespace {

int runs(ReportSources const& sources, ReportOptions const& options, ReportToolIo const& io)
{
    auto listing = read_run_listing(sources);
    if (!listing)
        return fail(io, listing.error());
    for (auto const& note : listing->notes)
        io.err << io.tool_name << ": " << platform::escape_control_bytes(note) << "\n";
    if (options.format == OutputFormat::Json)
        write_runs_json(*listing, io.out);
    else
        write_runs_text(*listing, io.out);
    // A listing asks nothing about changes, so the status is 0 whether it holds many runs, none,
    // or was printed after notes about something passed over.
    return kNothingChanged;
}

// The collector's journal: no machine is read, so no machine's password holds.
int fleet(ReportOptions const& options, ReportToolIo const& io)
{
    // The present is taken once, in microseconds since the epoch, and given to both calls below,
    // so that relative times in --since and --until are counted from the same moment.
    auto const now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    FleetQuery query;
    query.directory = options.journal_directory;
    query.path = options.path;
    if (options.since) {
        // The flag tells the two ends of the range apart: false for the start, true for the end.
        auto since = parse_fleet_time(*options.since, false, now);
        if (!since)
            return fail(io, since.error());
        query.since_usec = *since;
        // The words as typed are kept beside the parsed number, as the query also goes to the
        // writers.
        query.since_text = options.since;
    }
    if (options.until) {
        auto until = parse_fleet_time(*options.until, true, now);
        if (!until)
            return fail(io, until.error());
        query.until_usec = *until;
        query.until_text = options.until;
    }
    auto read = read_fleet(query);
    if (!read)
        return fail(io, read.error());
    if (options.format == OutputFormat::Json)
        write_fleet_json(*read, query, io.out);
    else
        write_fleet_text(*read, query, io.out);
    io.out.flush();
    // The status follows the matching records alone; runs that were listed without a match still
    // give 0.
    return read->matching.empty() ? kNothingChanged : kChanges;
}

} // namespace

int run_report_tool(std::vector<std::string> const& arguments, ReportToolIo const& io)
{
    auto options = parse_report_options(arguments);
    // A command line that cannot be parsed ends here with status 2, before any machine or journal
    // is touched.
    if (!options)
        return fail(io, "understand the command line: " + options.error().description + " (see korvane-report --help)");
    switch (options->command) {
    case ReportCommand::Help:
        io.out << help_text();
        return kNothingChanged;
    case ReportCommand::Version:
        io.out << kToolName << " (Korvane) " << KORVANE_VERSION << "\n";
        return kNothingChanged;
    case ReportCommand::Fleet:
        return fleet(*options, io);
    // The two commands that need the machine's record leave the switch and share the opening
    // below.
    case ReportCommand::Runs:
    case ReportCommand::Show:
        break;
    }

    auto sources = open_record(*options, io);
    if (!sources) {
        // The interrupt key ends the tool as the interrupt signal ends a program.
        if (sources.error().number == platform::kUserInterrupt)
            return kInterrupted;
        return fail(io, sources.error());
    }
    // The other commands have returned by now, so whatever is not Runs is Show.
    return options->command == ReportCommand::Runs ? runs(*sources, *options, io) : show_report(*sources, *options, io);
}

} // namespace tools
