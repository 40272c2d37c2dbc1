#include "platform/host_processes.h"

#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/windows_path.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path run_folder()
{
    return machine().prefix() / "run";
}
fs::path log_folder()
{
    return machine().prefix() / "logs";
}

// Child side of a start: the machine's prefix in the environment, then exec.
[[noreturn]] void exec_program(fs::path const& program, std::vector<std::string> const& arguments)
{
    ::setenv("KORVANE_PREFIX", machine().prefix().c_str(), 1);
    std::vector<std::string> argv_text { program.string() };
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// The record of a running program: PREFIX/run/NAME.PID.pid, holding its id,
// so that two programs of one name are both remembered.
fs::path record_path(RunningProgram const& program)
{
    return run_folder() / (program.name + "." + std::to_string(program.pid) + ".pid");
}

void remember(RunningProgram const& program)
{
    std::error_code error;
    fs::create_directories(run_folder(), error);
    std::ofstream(record_path(program)) << program.pid << "\n";
}

void forget(RunningProgram const& program)
{
    std::error_code ignored;
    fs::remove(record_path(program), ignored);
}

// The program's name from its record's stem: "ORNREC.1234" (or "ORNREC").
std::string name_of_record(std::string const& stem)
{
    auto dot = stem.rfind('.');
    if (dot == std::string::npos || dot + 1 == stem.size())
        return stem;
    for (std::size_t i = dot + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9')
            return stem;
    return stem.substr(0, dot);
}

// The programs that close requests of the tool's own go on to; written
// before the handler is set, read only by it.
constexpr int kMaxForwarded = 64;
pid_t g_forwarded[kMaxForwarded];
volatile std::sig_atomic_t g_forwarded_count = 0;

void forward_close_request(int number)
{
    int saved = errno;
    int request = number == SIGINT ? SIGINT : SIGTERM;
    for (int i = 0; i < g_forwarded_count; ++i)
        ::kill(g_forwarded[i], request);
    errno = saved;
}

// The child side of a start: a process group of its own, so that a request
// to the tool's group (a terminal's interrupt or hang-up) reaches it once,
// through the tool, and never twice.
void leave_the_tools_group()
{
    ::setpgid(0, 0);
}

// Forks with the close signals blocked in the child from its first
// instruction: the mask passes through exec, so a request that comes while
// the program loads stays pending until the program's handler stands and it
// unblocks them (watch_host_close_requests), and none ends it by the default
// action. The parent's own mask is as it was once the fork is done.
pid_t fork_with_close_signals_blocked()
{
    sigset_t close_signals;
    sigemptyset(&close_signals);
    sigaddset(&close_signals, SIGTERM);
    sigaddset(&close_signals, SIGHUP);
    sigaddset(&close_signals, SIGINT);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &close_signals, &before);
    pid_t pid = ::fork();
    if (pid != 0)
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

bool is_alive(int pid)
{
    if (pid <= 0)
        return false;
    // A child of ours that ended is reaped here, so it no longer counts.
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
        return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A zombie that is not our child still answers kill(); its state says it ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_text, name, state;
    if (stat >> pid_text >> name >> state)
        return state != "Z" && state != "X";
    return true;
}

} // namespace

korvane::Result<RunningProgram> start_program(fs::path const& host_program, std::string const& name)
{
    std::error_code error;
    fs::create_directories(run_folder(), error);
    fs::create_directories(log_folder(), error);
    auto log_path = log_folder() / (name + ".log");
    pid_t pid = fork_with_close_signals_blocked();
    if (pid < 0)
        return error_from_errno(errno, host_program.string());
    if (pid == 0) {
        // The program stays in the host session, so that the session's end
        // (its hang-up and terminate signals) reaches it as Windows ending.
        leave_the_tools_group();
        int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        exec_program(host_program, {});
    }
    RunningProgram program { name, pid };
    remember(program);
    return program;
}

korvane::Result<int> run_program(
    fs::path const& host_program, std::string const& name, std::vector<std::string> const& arguments)
{
    pid_t parent = ::getpid();
    pid_t pid = fork_with_close_signals_blocked();
    if (pid < 0)
        return error_from_errno(errno, host_program.string());
    if (pid == 0) {
        leave_the_tools_group();
        // A tool that is killed outright still lets its program end as when
        // the session ends.
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        if (::getppid() != parent)
            ::raise(SIGHUP);
        exec_program(host_program, arguments);
    }
    RunningProgram program { name, pid };
    remember(program);
    forward_close_requests_to({ program });
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    forward_close_requests_to({});
    forget(program);
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 127)
            return make_error(kFileNotFound, host_program.string());
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

std::vector<RunningProgram> running_programs()
{
    std::vector<RunningProgram> programs;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(run_folder(), error)) {
        if (entry.path().extension() != ".pid")
            continue;
        int pid = 0;
        std::ifstream(entry.path()) >> pid;
        if (is_alive(pid))
            programs.push_back({ name_of_record(entry.path().stem().string()), pid });
        else
            fs::remove(entry.path(), error);
    }
    return programs;
}

korvane::Result<void> send_close_request(RunningProgram const& program, HostCloseRequest request)
{
    int signal_number = request == HostCloseRequest::WindowsEnding ? SIGTERM
        : request == HostCloseRequest::TaskList                    ? SIGINT
                                                                   : SIGUSR1;
    if (::kill(program.pid, signal_number) != 0)
        return error_from_errno(errno, program.name);
    return {};
}

bool wait_for_end(RunningProgram const& program, int timeout_milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_milliseconds);
    while (is_alive(program.pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    forget(program);
    return true;
}

void forget_this_process()
{
    std::string const suffix = "." + std::to_string(::getpid()) + ".pid";
    std::error_code error;
    std::vector<fs::path> own;
    for (auto const& entry : fs::directory_iterator(run_folder(), error)) {
        std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            own.push_back(entry.path());
    }
    for (auto const& path : own)
        fs::remove(path, error);
}

void forward_close_requests_to(std::vector<RunningProgram> const& programs)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : { SIGTERM, SIGHUP, SIGINT })
        sigaction(number, &action, nullptr);
    g_forwarded_count = 0;
    int count = 0;
    for (auto const& program : programs) {
        if (count == kMaxForwarded)
            break;
        g_forwarded[count++] = program.pid;
    }
    g_forwarded_count = count;
    if (count == 0)
        return;
    action.sa_handler = forward_close_request;
    action.sa_flags = SA_RESTART;
    for (int number : { SIGTERM, SIGHUP, SIGINT })
        sigaction(number, &action, nullptr);
}

} // namespace platform

namespace platform {

namespace {

// State letter and processor ticks of a process, from /proc/PID/stat.
bool read_process_ticks(int pid, char& state, unsigned long long& ticks)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    fields >> state;
    unsigned long long utime = 0, stime = 0;
    for (int i = 4; i <= 13; ++i)
        fields >> field;
    fields >> utime >> stime;
    ticks = utime + stime;
    return true;
}

} // namespace

bool wait_until_idle(RunningProgram const& program, int timeout_milliseconds)
{
    using namespace std::chrono;
    auto deadline = steady_clock::now() + milliseconds(timeout_milliseconds);
    unsigned long long last_ticks = ~0ull;
    auto quiet_since = steady_clock::now();
    while (steady_clock::now() < deadline) {
        if (!is_alive(program.pid))
            return true;
        char state = '?';
        unsigned long long ticks = 0;
        if (!read_process_ticks(program.pid, state, ticks))
            return true;
        if (state != 'S' || ticks != last_ticks) {
            last_ticks = ticks;
            quiet_since = steady_clock::now();
        } else if (steady_clock::now() - quiet_since > milliseconds(600)) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
}

} // namespace platform

namespace platform {

bool written_since_start(RunningProgram const& program, std::string_view windows_file)
{
    auto host = resolve(windows_file);
    struct stat file {
    }, record {};
    if (!host || ::stat(host->path.c_str(), &file) != 0 || ::stat(record_path(program).c_str(), &record) != 0)
        return false;
    if (file.st_mtim.tv_sec != record.st_mtim.tv_sec)
        return file.st_mtim.tv_sec > record.st_mtim.tv_sec;
    return file.st_mtim.tv_nsec >= record.st_mtim.tv_nsec;
}

korvane::Result<FolderLock> lock_machine_for_watch()
{
    std::error_code error;
    fs::create_directories(run_folder(), error);
    return lock_host_folder(run_folder(), "the machine's watch");
}

} // namespace platform
