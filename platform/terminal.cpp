#include "platform/terminal.h"

#include "platform/errors.h"

#include <cerrno>
#include <fcntl.h>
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
    // echo still off. Erase and kill keep their usual meaning.
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG));
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    write_all(fd, prompt);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);

    std::string line;
    bool ended = false;
    bool interrupted = false;
    int failure = 0;
    for (;;) {
        char c = 0;
        auto got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0 || c == '\n' || c == '\r') {
            ended = got > 0;
            break;
        }
        auto is_key = [&saved, key = static_cast<cc_t>(c)](int which) {
            return saved.c_cc[which] != _POSIX_VDISABLE && key == saved.c_cc[which];
        };
        if (is_key(VINTR) || is_key(VQUIT)) {
            interrupted = true;
            break;
        }
        if (is_key(VEOF) && line.empty())
            break;
        if (is_key(VERASE) || c == '\b' || c == 0x7F) {
            drop_last_character(line);
            continue;
        }
        if (is_key(VKILL)) {
            line.clear();
            continue;
        }
        line += c;
    }
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    write_all(fd, "\n");
    ::close(fd);
    if (interrupted) {
        auto error = error_from_errno(ECANCELED, "/dev/tty");
        error.description = "the question was interrupted";
        return error;
    }
    if (!ended && failure != 0)
        return error_from_errno(failure, "/dev/tty");
    return line;
}

} // namespace platform
