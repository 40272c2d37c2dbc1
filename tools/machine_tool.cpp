/*
 * Carries out the commands of a host-side tool that starts, ends, runs and watches a machine's
 * programs and lists its drives. run_machine_tool checks the command and its argument count, makes
 * sure the machine exists, and passes control to one function per command, whose result becomes
 * the exit status. Programs are looked up afresh through platform::running_programs, so no state
 * is kept between commands. A log-on and a watch exclude each other through the machine's watch
 * lock, which the log-on holds only while it starts programs.
 */
#include "tools/machine_tool.h"

#include "platform/errors.h"
#include "platform/host_processes.h"
#include "platform/machine.h"
#include "platform/windows_path.h"
#include "tools/machine_watch.h"
#include "tools/startup_programs.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

namespace tools {

namespace {

// A limit per program, not for the whole log-on: the programs are waited for one after another, so
// several busy ones add up.
constexpr int kSettleMilliseconds = 120000;
// Also per program, counted from the moment its turn to be waited for comes.
constexpr int kEndMilliseconds = 30000;

constexpr char kCommandHelp[]
    = "  logon           start every program of the StartUp folders, as Windows does at log-on\n"
      "  shutdown        ask the machine's running programs to end (\"Windows ending\") and wait\n"
      "  close PROGRAM   ask one program to end, as from the task list\n"
      "  run PATH        run a program of the machine (a Windows path) in the foreground\n"
      "  drives          list the drive map\n"
      "  watch [--note TEXT] [--format text|json] -- COMMAND [ARGS...]\n"
      "                  record a run right before COMMAND and right after it, and print the\n"
      "                  report of COMMAND's run as korvane-report show does; the status is\n"
      "                  COMMAND's when it failed, else 0 nothing changed, 1 changes, 2 an error\n\n"
      "The machine is $KORVANE_PREFIX, else ~/.local/share/korvane.\n";

std::string usage()
{
    return "usage: korvane-machine logon | shutdown | close PROGRAM | run PATH | drives\n"
           "       korvane-machine watch [--note TEXT] [--format text|json] -- COMMAND [ARGS...]\n";
}

// The process of a program of that name that runs already, if any.
std::optional<platform::RunningProgram> running_program_named(std::string const& name)
{
    for (auto const& program : platform::running_programs())
        if (program.name == name)
            return program;
    return std::nullopt;
}

// Compares process ids, not names: a second start shares its name with the first program, which
// would otherwise be taken for it.
bool still_runs(platform::RunningProgram const& program)
{
    for (auto const& running : platform::running_programs())
        if (running.pid == program.pid)
            return true;
    return false;
}

// A log-on during a watch would record a run in the middle of the watched
// command: it waits until the watch has ended, and holds the machine while it
// starts the programs, so that no watch begins meanwhile.
platform::FolderLock wait_for_watch_to_end(std::ostream& err)
{
    bool told = false;
    for (;;) {
        auto lock = platform::lock_machine_for_watch();
        if (lock)
            return std::move(lock.value());
        // Only a lock held elsewhere is worth waiting for. On another error the empty lock is
        // returned and the log-on goes ahead without holding the machine.
        if (lock.error().number != platform::kFileAlreadyOpen)
            return {};
        // The loop tries again every 200 milliseconds, but the notice is printed once.
        if (!told)
            err << "korvane-machine: waiting for the watch on this machine to end\n";
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Starts the entries in order, lets them settle, then judges the second starts. A failed start or
// a second start that did not stay gives status 1, yet the remaining entries are still handled.
int logon(std::ostream& out, std::ostream& err)
{
    auto no_watch = wait_for_watch_to_end(err);
    int status = 0;
    std::vector<platform::RunningProgram> started;
    // Started while one of the same name runs: such a program (a second
    // recorder) may refuse to run, which is told once the programs settle.
    struct SecondStart {
        std::string target;
        platform::RunningProgram program;
        platform::RunningProgram first;
    };
    std::vector<SecondStart> second_starts;
    for (auto const& entry : startup_programs()) {
        auto host = platform::resolve(entry.windows_path);
        // A missing program is told and skipped without changing the status, unlike one that is
        // there but fails to start.
        if (!host || !host->exists) {
            err << "korvane-machine: " << entry.windows_path << ": not found\n";
            continue;
        }
        // Has to be looked up before the start, or the new process could be found as the one
        // already running.
        auto running = running_program_named(entry.name);
        auto program = platform::start_program(host->path, entry.name);
        if (!program) {
            err << "korvane-machine: " << entry.windows_path << ": " << program.error().description << "\n";
            status = 1;
            continue;
        }
        if (running)
            second_starts.push_back({ entry.windows_path, *program, *running });
        else
            out << "started " << entry.windows_path << "\n";
        // The list grows with each start and is handed over again each time, so that a close
        // request reaches the programs started so far.
        started.push_back(*program);
        // The session may end while the programs settle.
        platform::forward_close_requests_to(started);
    }
    // Given up before the settling, which can take minutes, so that a waiting watch is not held up
    // by it.
    no_watch = {};
    for (auto const& program : started)
        if (!platform::wait_until_idle(program, kSettleMilliseconds))
            err << "korvane-machine: " << program.name << " is still busy\n";
    // Judged only after the settling above: a program that refuses to run beside the first needs
    // time to end, and an earlier look would report it as started.
    for (auto const& second : second_starts) {
        if (still_runs(second.program)) {
            out << "started " << second.target << " (a second " << second.program.name << ")\n";
            continue;
        }
        err << "korvane-machine: " << second.target << " did not stay: " << second.first.name
            << " is already running (process " << second.first.pid << ")\n";
        status = 1;
    }
    return status;
}

// Asks all the programs first and waits afterwards, so that they end side by side. With three that
// refuse, the waits still add up to about 90 seconds. A request that could not be sent is told,
// but status 1 depends on whether the program ended.
int shutdown(std::ostream& out, std::ostream& err)
{
    int status = 0;
    auto programs = platform::running_programs();
    for (auto const& program : programs)
        if (auto sent = platform::send_close_request(program, platform::HostCloseRequest::WindowsEnding); !sent)
            err << "korvane-machine: " << program.name << ": " << sent.error().description << "\n";
    for (auto const& program : programs) {
        if (platform::wait_for_end(program, kEndMilliseconds)) {
            out << program.name << " ended\n";
        } else {
            err << "korvane-machine: " << program.name << " refused to end\n";
            status = 1;
        }
    }
    return status;
}

// Reduces the wanted name with program_name before comparing, and asks only the first match.
// Status 0 means the request was sent, even when the program stays; 1 means it was not running or
// could not be asked.
int close_program(std::string const& wanted, std::ostream& out, std::ostream& err)
{
    auto name = program_name(wanted);
    for (auto const& program : platform::running_programs()) {
        if (program.name != name)
            continue;
        if (auto sent = platform::send_close_request(program, platform::HostCloseRequest::TaskList); !sent) {
            err << "korvane-machine: " << name << ": " << sent.error().description << "\n";
            return 1;
        }
        // A short wait, just to tell the outcome; a program still open after two seconds is no
        // error here.
        if (platform::wait_for_end(program, 2000))
            out << name << " ended\n";
        else
            out << name << " is still running\n";
        return 0;
    }
    err << "korvane-machine: " << name << " is not running\n";
    return 1;
}

// On success the status is the program's own; 2 is returned when the path is not found or the
// program cannot be run.
int run(std::string const& path, std::ostream& err)
{
    auto host = platform::resolve(path);
    if (!host || !host->exists) {
        err << "korvane-machine: " << path << ": not found\n";
        return 2;
    }
    auto status = platform::run_program(host->path, program_name(path));
    if (!status) {
        err << "korvane-machine: " << path << ": " << status.error().description << "\n";
        return 2;
    }
    return *status;
}

std::string_view type_name(platform::DriveType type)
{
    switch (type) {
    case platform::DriveType::Removable:
        return "removable";
    case platform::DriveType::Fixed:
        return "fixed";
    case platform::DriveType::Remote:
        return "remote";
    case platform::DriveType::CdRom:
        return "cdrom";
    case platform::DriveType::RamDisk:
        return "ramdisk";
    case platform::DriveType::NoRoot:
        return "no root";
    default:
        return "unknown";
    }
}

int drives(std::ostream& out)
{
    out << "machine " << platform::machine().prefix().string() << "\n";
    for (auto const& drive : platform::machine().drives()) {
        // A read-only fixed drive C labelled DISK with root /srv/c gives "C: /srv/c fixed
        // read-only [DISK]"; the last two parts are left out when they do not apply.
        out << drive.letter << ": " << drive.root.string() << " " << type_name(drive.type);
        if (drive.read_only)
            out << " read-only";
        if (!drive.label.empty())
            out << " [" << drive.label << "]";
        out << "\n";
    }
    return 0;
}

} // namespace

int run_machine_tool(std::vector<std::string> const& arguments, std::ostream& out, std::ostream& err)
{
    // Help and version are answered before the machine is looked at, so they work where none has
    // been made.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << "korvane-machine: the host-side face of a Korvane machine.\n\n" << usage() << "\n" << kCommandHelp;
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "korvane-machine (Korvane) " << KORVANE_VERSION << "\n";
        return 0;
    }
    if (arguments.empty()) {
        err << usage();
        return 2;
    }
    auto const& command = arguments[0];
    // True only for a command with the right number of arguments, so that a mistyped call gets the
    // usage text rather than a complaint about the machine. watch passes with any number, since
    // parse_watch_options judges the rest.
    bool const known = (arguments.size() == 1 && (command == "logon" || command == "shutdown" || command == "drives"))
        || (arguments.size() == 2 && (command == "close" || command == "run")) || command == "watch";
    if (known && !platform::machine_is_made(platform::machine())) {
        err << "korvane-machine: " << platform::no_machine_text(platform::machine()) << "\n";
        return 2;
    }
    if (command == "logon" && arguments.size() == 1)
        return logon(out, err);
    if (command == "shutdown" && arguments.size() == 1)
        return shutdown(out, err);
    if (command == "close" && arguments.size() == 2)
        return close_program(arguments[1], out, err);
    if (command == "run" && arguments.size() == 2)
        return run(arguments[1], err);
    if (command == "drives" && arguments.size() == 1)
        return drives(out);
    if (command == "watch") {
        // Skips the word "watch" itself; the parser sees only what follows it.
        auto options = parse_watch_options({ arguments.begin() + 1, arguments.end() });
        if (!options) {
            err << "korvane-machine: cannot " << options.error().description << "\n" << usage();
            return 2;
        }
        return watch(*options, out, err);
    }
    // Reached by an unknown command and by a known one with a wrong count, such as "logon now" or
    // "close" alone.
    err << usage();
    return 2;
}

} // namespace tools
