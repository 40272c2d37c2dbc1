#include "platform/terminal.h"

#include "platform/errors.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

korvane::Error no_terminal(int errno_value)
{
    auto error = error_from_errno(errno_value, "/dev/tty");
    error.description = "no terminal to ask on";
    return error;
}

// Writes all of `text`, going on after an interrupted write.
void write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        auto written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Takes back the last character typed: one byte, or a whole UTF-8 sequence.
void drop_last_character(std::string& line)
{
    while (!line.empty()) {
        bool continuation = (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80;
        line.pop_back();
        if (!continuation)
            return;
    }
}

volatile std::sig_atomic_t g_ending_signal = 0;

void note_ending_signal(int number)
{
    g_ending_signal = number;
}

// The signals that end a program by default. While the question is asked
// they only stop the wait for a key (they are blocked outside it, so none is
// lost between two waits); once the terminal is back, each takes the course
// it had before. A signal the program ignored stays ignored.
class EndingSignals {
public:
    EndingSignals()
    {
        g_ending_signal = 0;
        sigset_t watched;
        sigemptyset(&watched);
        for (int number : kSignals)
            sigaddset(&watched, number);
        ::sigprocmask(SIG_BLOCK, &watched, &m_mask_before);
        struct sigaction noting { };
        noting.sa_handler = note_ending_signal;
        sigemptyset(&noting.sa_mask);
        noting.sa_flags = 0; // no restart: the wait must come back
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], nullptr, &m_before[i]);
            m_replaced[i] = m_before[i].sa_handler != SIG_IGN;
            if (m_replaced[i])
                ::sigaction(kSignals[i], &noting, nullptr);
        }
    }
    EndingSignals(EndingSignals const&) = delete;
    EndingSignals& operator=(EndingSignals const&) = delete;

    // The mask to wait with: the caller's, so the signals get through.
    sigset_t const* waiting_mask() const { return &m_mask_before; }
    int arrived() const { return g_ending_signal; }

    // Gives every signal its former action back, then lets through the ones
    // that arrived: one caught during a wait is raised again.
    void restore()
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            if (m_replaced[i])
                ::sigaction(kSignals[i], &m_before[i], nullptr);
        int caught = g_ending_signal;
        ::sigprocmask(SIG_SETMASK, &m_mask_before, nullptr);
        if (caught != 0)
            ::raise(caught);
    }

private:
    static constexpr std::array<int, 4> kSignals { SIGTERM, SIGHUP, SIGINT, SIGQUIT };
    sigset_t m_mask_before {};
    std::array<struct sigaction, kSignals.size()> m_before {};
    std::array<bool, kSignals.size()> m_replaced {};
};

enum class LineEnd { Answered, Interrupted, InputEnded, Failed };

struct TypedLine {
    std::string text;
    LineEnd end = LineEnd::Answered;
    int failure = 0; // errno, for Failed
};

// Reads the keys of one line, with the terminal's own editing done here:
// erase and kill keep their usual meaning, the interrupt and quit keys give up.
TypedLine read_typed_line(int fd, termios const& keys, EndingSignals const& signals)
{
    TypedLine line;
    auto is_key = [&keys](char c, int which) {
        return keys.c_cc[which] != _POSIX_VDISABLE && static_cast<cc_t>(c) == keys.c_cc[which];
    };
    for (;;) {
        if (signals.arrived() != 0) {
            line.end = LineEnd::Interrupted;
            return line;
        }
        pollfd ready { fd, POLLIN, 0 };
        if (::ppoll(&ready, 1, nullptr, signals.waiting_mask()) < 0) {
            if (errno == EINTR)
                continue;
            line.end = LineEnd::Failed;
            line.failure = errno;
            return line;
        }
        char c = 0;
        auto got = ::read(fd, &c, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0) {
            line.end = LineEnd::Failed;
            line.failure = errno;
            return line;
        }
        if (got == 0) {
            line.end = LineEnd::InputEnded; // the terminal hung up
            return line;
        }
        if (c == '\n' || c == '\r')
            return line;
        if (is_key(c, VINTR) || is_key(c, VQUIT)) {
            line.end = LineEnd::Interrupted;
            return line;
        }
        if (is_key(c, VEOF)) {
            // On an empty line the input has ended; within a line the key
            // is no character of the answer.
            if (line.text.empty()) {
                line.end = LineEnd::InputEnded;
                return line;
            }
            continue;
        }
        if (is_key(c, VERASE) || c == '\b' || c == 0x7F) {
            drop_last_character(line.text);
            continue;
        }
        if (is_key(c, VKILL)) {
            line.text.clear();
            continue;
        }
        line.text += c;
    }
}

} // namespace

korvane::Result<std::string> read_secret_from_terminal(std::string_view prompt)
{
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return no_terminal(errno);
    termios saved {};
    if (::tcgetattr(fd, &saved) != 0) {
        int failure = errno;
        ::close(fd);
        return no_terminal(failure);
    }
    // The line is read a byte at a time with the terminal's own signals off,
    // so that an interrupt (Ctrl-C) or quit key reaches this loop, which puts the
    // terminal back before it gives up; a signal would end the program with
    // echo still off.
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG));
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;

    TypedLine line;
    {
        EndingSignals signals;
        // Quiet before the prompt shows: what is typed once it shows is kept.
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
        write_all(fd, prompt);
        line = read_typed_line(fd, saved, signals);
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        write_all(fd, "\n");
        ::close(fd);
        signals.restore();
    }
    switch (line.end) {
    case LineEnd::Answered:
        return std::move(line.text);
    case LineEnd::Interrupted: {
        auto error = make_error(kUserInterrupt, "/dev/tty");
        error.description = "the question was interrupted";
        return error;
    }
    case LineEnd::InputEnded: {
        auto error = make_error(kInputPastEndOfFile, "/dev/tty");
        error.description = "the input ended before the answer was typed";
        return error;
    }
    case LineEnd::Failed:
        break;
    }
    return error_from_errno(line.failure, "/dev/tty");
}

} // namespace platform
