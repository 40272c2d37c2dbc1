#include "platform/host_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler only writes one byte naming the request into a pipe; the pipe
// keeps the requests in order and lets a waiter block on it with poll.
int g_pipe[2] = { -1, -1 };
// Set after a byte went into the pipe, so that the event pump, which asks
// at every call, reads the pipe only when a request may be waiting.
volatile std::sig_atomic_t g_pending = 0;

void queue_request(char code)
{
    if (g_pipe[1] >= 0)
        (void)!write(g_pipe[1], &code, 1);
    g_pending = 1;
}

void on_signal(int number)
{
    int saved = errno;
    queue_request(number == SIGINT ? 'I' : number == SIGUSR1 ? 'P' : 'E');
    errno = saved;
}

} // namespace

void watch_host_close_requests()
{
    if (g_pipe[0] >= 0)
        return;
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action { };
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGUSR1, &action, nullptr);
    sigset_t close_signals;
    sigemptyset(&close_signals);
    sigaddset(&close_signals, SIGTERM);
    sigaddset(&close_signals, SIGHUP);
    sigaddset(&close_signals, SIGINT);
    sigaddset(&close_signals, SIGUSR1);
    sigprocmask(SIG_UNBLOCK, &close_signals, nullptr);
}

void post_host_close_request(HostCloseRequest request)
{
    queue_request(request == HostCloseRequest::TaskList ? 'I' : request == HostCloseRequest::Program ? 'P' : 'E');
}

std::optional<HostCloseRequest> take_host_close_request()
{
    if (g_pipe[0] < 0 || !g_pending)
        return std::nullopt;
    // Cleared before the read: a signal that comes after it sets it again.
    g_pending = 0;
    char code = 0;
    while (true) {
        ssize_t got = read(g_pipe[0], &code, 1);
        if (got == 1) {
            g_pending = 1; // more requests may be waiting behind this one
            if (code == 'I')
                return HostCloseRequest::TaskList;
            return code == 'P' ? HostCloseRequest::Program : HostCloseRequest::WindowsEnding;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return std::nullopt;
    }
}

void wait_for_host_signal(int milliseconds)
{
    if (g_pipe[0] < 0) {
        if (milliseconds > 0)
            usleep(static_cast<useconds_t>(milliseconds) * 1000);
        return;
    }
    pollfd waiting { g_pipe[0], POLLIN, 0 };
    while (poll(&waiting, 1, milliseconds) < 0 && errno == EINTR) {
        // A signal woke the wait; its byte is in the pipe now.
        break;
    }
}

WaitEnd wait_for_host_signal_or_input(int descriptor, int milliseconds)
{
    pollfd waiting[2] = { { g_pipe[0], POLLIN, 0 }, { descriptor, POLLIN, 0 } };
    int ready = poll(waiting, 2, milliseconds);
    if (ready < 0)
        return errno == EINTR ? WaitEnd::Signal : WaitEnd::TimeUp;
    if (waiting[0].revents != 0)
        return WaitEnd::Signal;
    return waiting[1].revents != 0 ? WaitEnd::Input : WaitEnd::TimeUp;
}

int host_signal_descriptor()
{
    return g_pipe[0];
}

} // namespace platform
