#include "platform/printer.h"

#include "platform/errors.h"
#include "platform/host_file.h"
#include "platform/machine.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

korvane::Error printer_error(std::string what)
{
    return make_error(kPrinterError, std::move(what));
}

// printer = file:HOSTPATH: the document's lines, each ended by CR LF as every
// text file of the machine, then a line holding a form feed.
korvane::Result<void> print_to_file(fs::path path, std::vector<std::string> const& lines)
{
    if (path.is_relative())
        path = machine().prefix() / path;
    HostFile file(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (file.fd() < 0)
        return printer_error(path.string());
    struct stat st { };
    if (fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return printer_error(path.string());
    std::string text;
    for (auto const& line : lines)
        text.append(line).append("\r\n");
    text.append("\f\r\n");
    if (write_all(file.fd(), text.data(), text.size()) != 0 || fsync(file.fd()) != 0 || file.close() != 0)
        return printer_error(path.string());
    return {};
}

// The default CUPS destination: `lp` reads the text on its standard input and
// fails when there is no default destination. No shell is involved.
korvane::Result<void> print_with_lp(std::vector<std::string> const& lines)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return printer_error("lp");
    pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return printer_error("lp");
    }
    if (child == 0) {
        dup2(pipe_fds[0], STDIN_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        char const* argv[] = { "lp", "-s", "-t", "Korvane", nullptr };
        execvp("lp", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(pipe_fds[0]);
    // lp may end before it has read everything; that must not kill the program.
    struct sigaction ignore {
    }, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    std::string text;
    for (auto const& line : lines)
        text.append(line).append("\n");
    int written = write_all(pipe_fds[1], text.data(), text.size());
    close(pipe_fds[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return printer_error("lp");
    }
    if (written != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return printer_error("lp");
    return {};
}

} // namespace

korvane::Result<void> PrintJob::end_document()
{
    auto lines = std::move(m_lines);
    m_lines.clear();
    auto const& printer = machine().printer();
    if (printer == "none")
        return printer_error("no printer installed");
    if (printer.rfind("file:", 0) == 0)
        return print_to_file(fs::path(printer.substr(5)), lines);
    return print_with_lp(lines);
}

} // namespace platform
