// The password prompt of the host tools, on a real pseudo-terminal: what the
// user types comes back without echo, and the terminal is always put back,
// even when the user interrupts the question or a signal ends the program.

#include "platform/terminal.h"

#include "platform/errors.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct PromptOutcome {
    bool answered = false;
    std::string answer;
    int error_number = 0;       // of the failure, when not answered
    int ended_by_signal = 0;    // the signal that ended the asking process, if any
    bool editing_after = false; // line editing and signal keys back on, read from the terminal's side
    bool echo_after = false;    // the terminal's echo, read back once the prompt ended
    std::string shown;          // what the terminal showed the user
};

// Asks on a fresh pseudo-terminal (its own session, so it is /dev/tty) and
// types `keys` once the prompt is shown, then sends `signal` when one is given.
PromptOutcome ask_on_a_terminal(std::string const& keys, int signal = 0)
{
    int answer_pipe[2];
    if (::pipe(answer_pipe) != 0)
        return {};
    int master = -1;
    pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::close(answer_pipe[0]);
        // The signals with the action a program starts with, whatever the test runner set.
        for (int number : { SIGTERM, SIGHUP, SIGINT, SIGQUIT })
            std::signal(number, SIG_DFL);
        auto answer = platform::read_secret_from_terminal("Password: ");
        std::string report = answer ? "1" + answer.value() : "0" + std::to_string(answer.error().number);
        termios now {};
        ::tcgetattr(STDIN_FILENO, &now);
        report.insert(0, 1, (now.c_lflag & ECHO) ? 'E' : 'e');
        [[maybe_unused]] auto written = ::write(answer_pipe[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(answer_pipe[1]);
    PromptOutcome outcome;
    if (child < 0)
        return outcome;

    // Wait for the prompt, so the keys arrive after echo was turned off.
    char buffer[256];
    while (outcome.shown.find("Password: ") == std::string::npos) {
        pollfd ready { master, POLLIN, 0 };
        if (::poll(&ready, 1, 10000) <= 0)
            break;
        auto got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        outcome.shown.append(buffer, static_cast<std::size_t>(got));
    }
    [[maybe_unused]] auto typed = ::write(master, keys.data(), keys.size());
    if (signal != 0) {
        ::usleep(100 * 1000); // the keys are read before the signal comes
        ::kill(child, signal);
    }

    std::string report;
    for (;;) {
        pollfd answered { answer_pipe[0], POLLIN, 0 };
        if (::poll(&answered, 1, 10000) <= 0) {
            ADD_FAILURE() << "the prompt did not end";
            ::kill(child, SIGKILL);
            break;
        }
        auto got = ::read(answer_pipe[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(got));
    }
    for (;;) {
        pollfd ready { master, POLLIN, 0 };
        if (::poll(&ready, 1, 200) <= 0)
            break;
        auto got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        outcome.shown.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        outcome.ended_by_signal = WTERMSIG(status);
    termios after {};
    if (::tcgetattr(master, &after) == 0) {
        outcome.echo_after = (after.c_lflag & ECHO) != 0;
        outcome.editing_after = (after.c_lflag & (ICANON | ISIG)) == (ICANON | ISIG);
    }
    ::close(master);
    ::close(answer_pipe[0]);
    if (report.size() >= 2) {
        outcome.echo_after = outcome.echo_after && report[0] == 'E';
        outcome.answered = report[1] == '1';
        if (outcome.answered)
            outcome.answer = report.substr(2);
        else
            outcome.error_number = std::atoi(report.c_str() + 2);
    }
    return outcome;
}

TEST(TerminalPrompt, AnswersAsTypedWithoutEchoAndPutsTheTerminalBack)
{
    struct Case {
        char const* name;
        std::string keys;
        bool answered;
        char const* answer;
        int error_number; // when not answered
    };
    Case const cases[] = {
        { "a plain line", "Secret 1\r", true, "Secret 1", 0 },
        { "erase takes back a character", "Secx\x7fret\r", true, "Secret", 0 },
        { "erase takes back a whole UTF-8 character",
            "Se\xC3\xA9\x7f"
            "cret\r",
            true, "Secret", 0 },
        { "kill starts the line again", "wrong\x15right\r", true, "right", 0 },
        { "an empty line is an empty answer", "\r", true, "", 0 },
        { "Ctrl-C gives up", "Sec\x03ret\r", false, "", platform::kUserInterrupt },
        { "the quit key gives up", "Sec\x1cret\r", false, "", platform::kUserInterrupt },
        { "Ctrl-D on an empty line is no answer", "\x04", false, "", platform::kInputPastEndOfFile },
        { "Ctrl-D within a line is no character of it", "Sec\x04ret\r", true, "Secret", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = ask_on_a_terminal(c.keys);
        EXPECT_EQ(outcome.answered, c.answered);
        EXPECT_EQ(outcome.answer, c.answer);
        EXPECT_EQ(outcome.error_number, c.error_number);
        EXPECT_TRUE(outcome.echo_after) << "the terminal was left without echo";
        EXPECT_TRUE(outcome.editing_after) << "the terminal was left without line editing";
        EXPECT_EQ(outcome.shown.find("Sec"), std::string::npos) << "typed text was echoed: " << outcome.shown;
    }
}

TEST(TerminalPrompt, PutsTheTerminalBackBeforeASignalEndsTheProgram)
{
    for (int signal : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(strsignal(signal));
        auto outcome = ask_on_a_terminal("Sec", signal);
        EXPECT_EQ(outcome.ended_by_signal, signal) << "the signal did not end the program";
        EXPECT_TRUE(outcome.echo_after) << "the terminal was left without echo";
        EXPECT_TRUE(outcome.editing_after) << "the terminal was left without line editing";
    }
}

} // namespace
