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
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    quiet.c_lflag |= ICANON;
    write_all(fd, prompt);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);

    std::string line;
    bool ended = false;
    int failure = 0;
    for (;;) {
        char c = 0;
        auto got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0 || c == '\n') {
            ended = got > 0;
            break;
        }
        line += c;
    }
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    write_all(fd, "\n");
    ::close(fd);
    if (!ended && failure != 0)
        return error_from_errno(failure, "/dev/tty");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace platform
