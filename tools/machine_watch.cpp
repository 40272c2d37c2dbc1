#include "tools/machine_watch.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folder_lock.h"
#include "platform/host_command.h"
#include "platform/host_processes.h"
#include "platform/host_signals.h"
#include "platform/terminal.h"
#include "platform/text_file.h"
#include "platform/windows_path.h"
#include "survey/run_notes.h"
#include "tools/report/report_tool.h"
#include "tools/startup_programs.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace tools {

namespace {

constexpr int kWatchFailed = 2;
constexpr int kEndMilliseconds = 30000;
constexpr char kRecorderName[] = "ORNREC";
constexpr char kToolName[] = "korvane-machine";

korvane::Error cannot(std::string what)
{
    return korvane::Error { 0, std::move(what), "", kToolName };
}

// The current run's stamp: the first line of the SnapshotFile (nothing
// before the first run, or when only a turn-off line stands there).
std::optional<std::string> snapshot_stamp(std::string const& install_folder)
{
    auto reader = platform::TextReader::open(install_folder + common::kSnapshotFileName);
    if (!reader)
        return std::nullopt;
    auto line = reader->read_line();
    if (!line || line->empty() || line->front() == '~')
        return std::nullopt;
    return line;
}

bool busy_marker_present(std::string const& install_folder)
{
    return common::file_exists(install_folder + common::kReportBusyMarker)
        || common::file_exists(install_folder + common::kSnapshotBusyMarker);
}

// Two runs begun within one second would have one stamp, and the later run's
// block would replace the earlier one's: a run starts in a new second.
void wait_for_a_new_second(std::optional<std::string> const& stamp)
{
    while (stamp && platform::run_stamp(platform::system_clock().now()) == *stamp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

korvane::Result<std::string> recorder_program()
{
    for (auto const& entry : startup_programs()) {
        if (entry.name != kRecorderName)
            continue;
        auto host = platform::resolve(entry.windows_path);
        if (host && host->exists)
            return host->path.string();
    }
    return cannot("find the recorder: no ORNREC in the StartUp folders (is Korvane installed on this machine?)");
}

// Ends the resident recorders as a shut-down does, so that each notes its
// turn-off; refused while one is still recording its run. True when one was
// resident.
korvane::Result<bool> end_resident_recorders(std::string const& install_folder)
{
    bool resident = false;
    for (auto const& program : platform::running_programs()) {
        if (program.name != kRecorderName)
            continue;
        if (busy_marker_present(install_folder)
            || !platform::written_since_start(program, install_folder + common::kSnapshotFileName))
            return cannot("watch: the recorder is recording a run now; watch again when it is done");
        if (auto sent = platform::send_close_request(program, platform::HostCloseRequest::WindowsEnding); !sent)
            return cannot("end the resident recorder: " + sent.error().description);
        if (!platform::wait_for_end(program, kEndMilliseconds))
            return cannot("watch: the resident recorder did not end");
        resident = true;
    }
    return resident;
}

// Nothing else holds the machine's install folder: no recorder that the tool
// did not start, no purge of the viewer, no uninstaller.
korvane::Result<void> machine_is_free(std::string const& install_folder)
{
    auto lock = platform::lock_folder(install_folder);
    if (lock)
        return {};
    if (lock.error().number == platform::kFileAlreadyOpen)
        return cannot("watch: another program holds the machine (" + install_folder
            + "): a recorder run, the viewer's purge or the uninstaller; watch again when it is done");
    return cannot("watch: " + lock.error().description + " (" + install_folder + ")");
}

enum class StayResident { No, Yes };

struct RecordedRun {
    std::string stamp;                                     // the new current run's stamp
    std::optional<platform::HostCloseRequest> interrupted; // a request that reached the tool meanwhile
};

// One recorder run, started as at a log-on; done when the new snapshot is
// whole. A recorder that would stay resident is ended then (nothing is
// noted), unless it is to stay. Close requests that reach the tool go on to
// the recorder, whose shutdown guard answers them.
korvane::Result<RecordedRun> record_run(
    std::string const& program_path, std::string const& install_folder, StayResident stay)
{
    auto const before = snapshot_stamp(install_folder);
    wait_for_a_new_second(before);
    auto program = platform::start_program(program_path, kRecorderName);
    if (!program)
        return cannot("start the recorder: " + program.error().description);
    RecordedRun run;
    auto work_done = [&] {
        auto now = snapshot_stamp(install_folder);
        return now && now != before && !busy_marker_present(install_folder);
    };
    bool ended = false;
    for (;;) {
        while (auto request = platform::take_host_close_request()) {
            (void)platform::send_close_request(*program, *request);
            run.interrupted = run.interrupted.value_or(*request);
        }
        if (platform::wait_for_end(*program, 0)) {
            ended = true;
            break;
        }
        if (work_done())
            break;
        platform::wait_for_host_signal(20);
    }
    bool const recorded = work_done();
    if (!ended && (stay == StayResident::No || !recorded)) {
        (void)platform::send_close_request(*program, platform::HostCloseRequest::Program);
        if (!platform::wait_for_end(*program, kEndMilliseconds))
            return cannot("end the recorder: it did not end");
    }
    if (!recorded)
        return cannot("record a run: the recorder recorded none (see " + install_folder + common::kErrorLogName + ")");
    run.stamp = *snapshot_stamp(install_folder);
    return run;
}

// The note goes in under the machine's lock, while no recorder runs.
korvane::Result<void> note_run(std::string const& install_folder, std::string const& stamp, std::string const& note)
{
    auto lock = platform::lock_folder(install_folder);
    if (!lock)
        return lock.error();
    return survey::add_run_note(install_folder, stamp, note);
}

int exit_status_of(platform::HostCloseRequest request)
{
    return request == platform::HostCloseRequest::TaskList ? 128 + 2 : 128 + 15;
}

bool needs_quotes(std::string const& word)
{
    if (word.empty())
        return true;
    for (char c : word) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
        if (!plain)
            return true;
    }
    return false;
}

} // namespace

std::string command_line_note(std::vector<std::string> const& command)
{
    std::string line;
    for (auto const& word : command) {
        if (!line.empty())
            line += ' ';
        if (!needs_quotes(word)) {
            line += word;
            continue;
        }
        line += '\'';
        for (char c : word)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

korvane::Result<WatchOptions> parse_watch_options(std::vector<std::string> const& arguments)
{
    WatchOptions options;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        if (name == "--") {
            ++i;
            break;
        }
        if (name.rfind("--", 0) != 0)
            break;
        std::optional<std::string> value;
        if (auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name != "--note" && name != "--format")
            return cannot("watch: unknown option " + name);
        if (!value) {
            if (i + 1 == arguments.size())
                return cannot("watch: " + name + " needs a value");
            value = arguments[++i];
        }
        if (name == "--note") {
            options.note = *value;
        } else if (*value == "json") {
            options.format = OutputFormat::Json;
        } else if (*value == "text") {
            options.format = OutputFormat::Text;
        } else {
            return cannot("watch: --format is text or json, not \"" + *value + "\"");
        }
    }
    options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    if (options.command.empty())
        return cannot("watch: no command to watch");
    return options;
}

int watch(WatchOptions const& options, std::ostream& out, std::ostream& err)
{
    auto fail = [&err](korvane::Error const& error) {
        err << kToolName << ": cannot " << error.description << "\n";
        return kWatchFailed;
    };
    // From here on a close request waits for the tool, which passes it on.
    platform::watch_host_close_requests();
    auto watch_lock = platform::lock_machine_for_watch();
    if (!watch_lock) {
        if (watch_lock.error().number == platform::kFileAlreadyOpen)
            return fail(cannot("watch: another watch holds the machine"));
        return fail(cannot("watch: " + watch_lock.error().description));
    }

    // The password, when the viewer has one, is asked on the terminal: standard input is the command's.
    ReportToolIo io { std::cin, out, err, platform::read_secret_from_terminal, platform::system_clock(), kToolName,
        "" };
    ReportOptions report_options;
    report_options.format = options.format;
    auto record = open_record(report_options, io);
    if (!record)
        return fail(cannot("watch: " + record.error().description));
    auto const& install_folder = record->install_folder;
    auto program = recorder_program();
    if (!program)
        return fail(program.error());

    auto resident = end_resident_recorders(install_folder);
    if (!resident)
        return fail(resident.error());
    // A recorder that was resident is started again at the end, as at a log-on.
    auto restart_resident = [&] {
        if (*resident)
            (void)platform::start_program(*program, kRecorderName);
    };
    if (auto free = machine_is_free(install_folder); !free) {
        restart_resident();
        return fail(free.error());
    }

    auto before = record_run(*program, install_folder, StayResident::No);
    if (!before || before->interrupted) {
        restart_resident();
        if (!before)
            return fail(cannot("watch: " + before.error().description + " before the command"));
        return exit_status_of(*before->interrupted);
    }
    auto const note = survey::note_text(options.note.value_or(command_line_note(options.command)));
    if (auto noted = note_run(install_folder, before->stamp, note); !noted)
        err << kToolName << ": cannot note the run: " << noted.error().description << "\n";

    auto command = platform::run_host_command(options.command);
    if (!command.failure.empty())
        err << kToolName << ": cannot run " << options.command.front() << ": " << command.failure << "\n";
    out.flush();

    auto after = record_run(*program, install_folder, *resident ? StayResident::Yes : StayResident::No);
    if (!after) {
        restart_resident();
        fail(cannot("watch: " + after.error().description + " after the command; its changes go into the next run"));
        return command.status != 0 ? command.status : kWatchFailed;
    }
    report_options.run = before->stamp;
    int const shown = show_report(*record, report_options, io);
    return command.status != 0 ? command.status : shown;
}

} // namespace tools
