#include "platform/host_command.h"

#include "platform/host_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// The controlling terminal when the tool is in its foreground, else -1.
int foreground_terminal()
{
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return -1;
    if (::tcgetpgrp(tty) != ::getpgrp()) {
        ::close(tty);
        return -1;
    }
    return tty;
}

// Gives the terminal to a process group. A process outside the terminal's
// foreground gets SIGTTOU for this; it is held off meanwhile.
void give_terminal(int tty, pid_t group)
{
    if (tty < 0)
        return;
    sigset_t ttou, saved;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &saved);
    (void)::tcsetpgrp(tty, group);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

[[noreturn]] void exec_command(std::vector<std::string> const& command, int tty, int report)
{
    ::setpgid(0, 0);
    give_terminal(tty, ::getpid());
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    for (auto const& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(error == ENOENT ? 127 : 126);
}

// The errno of a failed exec, sent through the pipe; 0 when the exec went through.
int exec_failure(int report)
{
    int error = 0;
    ssize_t got;
    while ((got = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) { }
    return got == sizeof error ? error : 0;
}

void pass_on_close_requests(pid_t group)
{
    while (auto request = take_host_close_request()) {
        int number = *request == HostCloseRequest::TaskList ? SIGINT : SIGTERM;
        ::kill(-group, number);
    }
}

} // namespace

CommandEnd run_host_command(std::vector<std::string> const& command)
{
    if (command.empty())
        return { 127, "no command" };
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return { 126, std::strerror(errno) };
    int tty = foreground_terminal();
    pid_t pid = ::fork();
    if (pid < 0) {
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        if (tty >= 0)
            ::close(tty);
        return { 126, std::strerror(error) };
    }
    if (pid == 0) {
        ::close(report[0]);
        exec_command(command, tty, report[1]);
    }
    // Both sides set the group and the terminal, so neither waits for the other.
    ::setpgid(pid, pid);
    give_terminal(tty, pid);
    ::close(report[1]);
    int failure = exec_failure(report[0]);
    ::close(report[0]);

    int status = 0;
    for (;;) {
        pid_t ended = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (ended == pid && WIFSTOPPED(status)) {
            // Stopped from the terminal: the tool stops too, as its job, and
            // goes on with the command when the shell continues it.
            give_terminal(tty, ::getpgrp());
            ::raise(SIGTSTP);
            give_terminal(tty, pid);
            ::kill(-pid, SIGCONT);
            continue;
        }
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            break;
        pass_on_close_requests(pid);
        wait_for_host_signal(20);
    }
    give_terminal(tty, ::getpgrp());
    if (tty >= 0)
        ::close(tty);
    if (failure != 0)
        return { failure == ENOENT ? 127 : 126, std::strerror(failure) };
    if (WIFEXITED(status))
        return { WEXITSTATUS(status), "" };
    if (WIFSIGNALED(status))
        return { 128 + WTERMSIG(status), "" };
    return { 126, "" };
}

} // namespace platform
