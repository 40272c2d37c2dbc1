// The password prompt of the host tools, on a real pseudo-terminal: what the
// user types comes back without echo, and the terminal is always put back,
// even when the user interrupts the question.

#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cstring>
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
    bool echo_after = false;    // the terminal's echo, read back once the prompt ended
    std::string shown;          // what the terminal showed the user
};

// Asks on a fresh pseudo-terminal (its own session, so it is /dev/tty) and
// types `keys` once the prompt is shown.
PromptOutcome ask_on_a_terminal(std::string const& keys)
{
    int answer_pipe[2];
    if (::pipe(answer_pipe) != 0)
        return {};
    int master = -1;
    pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::close(answer_pipe[0]);
        auto answer = platform::read_secret_from_terminal("Password: ");
        std::string report = answer ? "1" + answer.value() : "0";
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

    std::string report;
    for (;;) {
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
    ::close(master);
    ::close(answer_pipe[0]);
    if (report.size() >= 2) {
        outcome.echo_after = report[0] == 'E';
        outcome.answered = report[1] == '1';
        outcome.answer = report.substr(2);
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
    };
    Case const cases[] = {
        { "a plain line", "Secret 1\r", true, "Secret 1" },
        { "erase takes back a character", "Secx\x7fret\r", true, "Secret" },
        { "erase takes back a whole UTF-8 character", "Se\xC3\xA9\x7f" "cret\r", true, "Secret" },
        { "kill starts the line again", "wrong\x15right\r", true, "right" },
        { "an empty line is an empty answer", "\r", true, "" },
        { "Ctrl-C gives up", "Sec\x03ret\r", false, "" },
        { "the quit key gives up", "Sec\x1cret\r", false, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = ask_on_a_terminal(c.keys);
        EXPECT_EQ(outcome.answered, c.answered);
        EXPECT_EQ(outcome.answer, c.answer);
        EXPECT_TRUE(outcome.echo_after) << "the terminal was left without echo";
        EXPECT_EQ(outcome.shown.find("Sec"), std::string::npos) << "typed text was echoed: " << outcome.shown;
    }
}

} // namespace
