#pragma once
// Close requests from the host: SIGTERM and SIGHUP (the session ends) are
// "Windows ending", SIGINT is "task list", SIGUSR1 is the machine tool ending
// a program as the program closes its own window (nothing asked, nothing
// noted). A signal only sets a flag; the event pump takes it on the
// program's one thread.

#include <optional>

namespace platform {

enum class HostCloseRequest { WindowsEnding, TaskList, Program };

// Installs the handlers (once). Each program calls it first thing in main, so
// that a request arriving while it starts is held, not taken by the default
// action, and handled by the program once it is ready. The four signals are
// also unblocked: a mask inherited from the starter must not keep them away.
void watch_host_close_requests();
// Queues a request as if its signal had arrived: the program's own way of
// telling itself that the session ends (its display went away).
void post_host_close_request(HostCloseRequest);
// The oldest request not yet taken, if any.
std::optional<HostCloseRequest> take_host_close_request();
// Blocks at most `milliseconds` or until a signal arrives.
void wait_for_host_signal(int milliseconds);
enum class WaitEnd { TimeUp, Signal, Input };
// Blocks at most `milliseconds`, until a signal arrives or `descriptor` has
// input (or has been closed at its other end).
WaitEnd wait_for_host_signal_or_input(int descriptor, int milliseconds);
// A descriptor that becomes readable while a request is pending (an event
// loop may watch it to wake at once); -1 before watch_host_close_requests.
// Only take_host_close_request reads it.
int host_signal_descriptor();

} // namespace platform
