#pragma once
// Running a program of the build in a child process of the test, for tests
// that need more than MachineFixture::run gives (streams of their own, a
// terminal, limits, a session, signals): the argument vector, the child's
// environment, and the wait with its deadline.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace testing_support {

// The argument vector execv takes: the program's path, then `arguments`.
// It holds the texts the pointers point into.
class ArgumentVector {
public:
    ArgumentVector(std::string program, std::vector<std::string> const& arguments)
    {
        m_texts.push_back(std::move(program));
        m_texts.insert(m_texts.end(), arguments.begin(), arguments.end());
        for (auto& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    ArgumentVector(ArgumentVector const&) = delete;
    ArgumentVector& operator=(ArgumentVector const&) = delete;

    char const* program() const { return m_texts.front().c_str(); }
    char* const* get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

// In the child, before its exec: no display, whatever the test runs under, so
// that a program shows no window of the host.
inline void leave_the_display()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

// In the child, before its exec: the machine of `prefix` and the headless
// toolkit, on no display.
inline void use_machine_headless(char const* prefix)
{
    leave_the_display();
    setenv("KORVANE_PREFIX", prefix, 1);
    setenv("KORVANE_UI", "headless", 1);
}

// How a child ended, as a shell gives it: its exit code, or 128 + the signal.
inline int exit_status(int wait_status)
{
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Waits for the child `pid`; past `deadline` it is killed. Between two looks
// `between` runs (a short sleep unless the caller has something to do, such
// as reading a terminal). Returns its exit_status.
inline int wait_for_child(
    pid_t pid, std::chrono::steady_clock::time_point deadline, std::function<void()> const& between = {})
{
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        if (between)
            between();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return exit_status(status);
}

} // namespace testing_support
