#include "platform/host_processes.h"

#include "platform/errors.h"
#include "platform/machine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path run_folder() { return machine().prefix() / "run"; }
fs::path log_folder() { return machine().prefix() / "logs"; }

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
    pid_t pid = ::fork();
    if (pid < 0)
        return error_from_errno(errno, host_program.string());
    if (pid == 0) {
        ::setsid();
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
    std::ofstream(run_folder() / (name + ".pid")) << pid << "\n";
    return RunningProgram { name, pid };
}

korvane::Result<int> run_program(fs::path const& host_program, std::vector<std::string> const& arguments)
{
    pid_t pid = ::fork();
    if (pid < 0)
        return error_from_errno(errno, host_program.string());
    if (pid == 0)
        exec_program(host_program, arguments);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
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
            programs.push_back({ entry.path().stem().string(), pid });
        else
            fs::remove(entry.path(), error);
    }
    return programs;
}

korvane::Result<void> send_close_request(RunningProgram const& program, HostCloseRequest request)
{
    int signal_number = request == HostCloseRequest::WindowsEnding ? SIGTERM : SIGINT;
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
    std::error_code ignored;
    fs::remove(run_folder() / (program.name + ".pid"), ignored);
    return true;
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
