/*
 * Runs a built program in a child process and gathers its exit status and output from files under
 * the test machine's prefix, then cuts a printed report into parts that tests can compare. One
 * runner gives the child a session without a terminal and can make its standard output fail; the
 * other gives it a pseudo-terminal and types keys at a prompt. Both build the argument vector
 * before forking, so the child only sets up its environment and streams before execv. The parser
 * works on text alone and needs neither runner.
 */
#include "tests/tools/report_run.h"

#include "tests/support/child_process.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tools_tests {

namespace {

namespace fs = std::filesystem;

std::string read_all(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ToolRun run_tool(testing_support::MachineFixture const& machine, std::string const& program,
    std::vector<std::string> const& arguments, std::optional<std::string> const& input, ToolOutput output,
    std::optional<std::filesystem::path> const& prefix)
{
    // Counts over the whole process, not per machine, so two runs never share their .in, .out and
    // .err files, even when started from different threads.
    static std::atomic<int> counter { 0 };
    int n = counter++;
    auto base = machine.prefix() / ("tool-" + std::to_string(n));
    auto in_path = base.string() + ".in", out_path = base.string() + ".out", err_path = base.string() + ".err";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child opens it.
    std::ofstream(in_path, std::ios::binary) << input.value_or("");

    testing_support::ArgumentVector const argv(testing_support::program_path(program).string(), arguments);

    // A pipe whose reading end is closed before the tool starts: nobody ever reads.
    int closed_pipe[2] = { -1, -1 };
    if (output == ToolOutput::ClosedPipe) {
        if (pipe(closed_pipe) != 0)
            return {};
        close(closed_pipe[0]);
    }
    if (output == ToolOutput::FullDisk)
        out_path = "/dev/full";

    pid_t pid = fork();
    if (pid == 0) {
        setsid(); // no controlling terminal
        // A test acting as an ordinary user runs the tool wholly as that user
        // (a program whose user ids differ runs in the sanitizers' secure mode).
        if (geteuid() != getuid()
            && (setresgid(getegid(), getegid(), getegid()) != 0 || setresuid(geteuid(), geteuid(), geteuid()) != 0))
            _exit(126);
        setenv("KORVANE_PREFIX", prefix.value_or(machine.prefix()).c_str(), 1);
        testing_support::leave_the_display();
        unsetenv("KORVANE_UI");
        // Without an input the tool reads /dev/null and meets the end of input at once.
        if (!freopen(input ? in_path.c_str() : "/dev/null", "r", stdin) || !freopen(out_path.c_str(), "w", stdout)
            || !freopen(err_path.c_str(), "w", stderr))
            _exit(126);
        // This comes after freopen, which has put a file on descriptor 1; dup2 then replaces it.
        // An ignored SIGPIPE stays ignored across execv, so the tool's write fails with EPIPE
        // instead of killing it.
        if (output == ToolOutput::ClosedPipe) {
            std::signal(SIGPIPE, SIG_IGN);
            if (dup2(closed_pipe[1], 1) < 0)
                _exit(126);
            close(closed_pipe[1]);
        }
        execv(argv.program(), argv.get());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed.
        _exit(127);
    }
    if (output == ToolOutput::ClosedPipe)
        close(closed_pipe[1]);
    int status = testing_support::wait_for_child(pid, std::chrono::steady_clock::now() + std::chrono::seconds(60));
    return { status, output == ToolOutput::File ? read_all(out_path) : std::string(), read_all(err_path) };
}

ToolRun run_tool_on_terminal(testing_support::MachineFixture const& machine, std::string const& program,
    std::vector<std::string> const& arguments, std::string const& prompt, std::string const& keys)
{
    static std::atomic<int> counter { 0 };
    auto base = machine.prefix() / ("terminal-" + std::to_string(counter++));
    auto out_path = base.string() + ".out", err_path = base.string() + ".err";
    testing_support::ArgumentVector const argv(testing_support::program_path(program).string(), arguments);

    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
        testing_support::leave_the_display();
        unsetenv("KORVANE_UI");
        // Signals that the test process ignores would stay ignored across execv, and a typed
        // Ctrl-C could then not interrupt the tool.
        for (int number : { SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE })
            std::signal(number, SIG_DFL);
        // Only the two outputs move to files; standard input stays on the pseudo-terminal, so what
        // reaches master is what the tool writes to its terminal.
        if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr))
            _exit(126);
        execv(argv.program(), argv.get());
        _exit(127);
    }
    if (pid < 0)
        return {};
    std::string shown;
    char buffer[256];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The text accumulates, so a prompt split over two reads is still found. Each poll waits at
    // most a second, so the deadline is checked again on a silent terminal.
    while (shown.find(prompt) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready { master, POLLIN, 0 };
        if (::poll(&ready, 1, 1000) <= 0)
            continue;
        auto got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    [[maybe_unused]] auto typed = ::write(master, keys.data(), keys.size());
    // The terminal is drained while the tool runs, so that it never waits on a full one.
    int status = testing_support::wait_for_child(pid, deadline, [&] {
        pollfd ready { master, POLLIN, 0 };
        // Once the tool has closed its side, poll returns at once and read fails; the sleep keeps
        // this from spinning.
        if (::poll(&ready, 1, 2) > 0 && ::read(master, buffer, sizeof buffer) <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    ::close(master);
    return { status, read_all(out_path), read_all(err_path) };
}

std::vector<std::string> const* TextReport::list(std::string const& heading) const
{
    // headings[i] belongs to lists[i]. The pointer leads into this report and lasts no longer than
    // its lists; a heading that is absent gives nullptr.
    for (std::size_t i = 0; i < headings.size(); ++i)
        if (headings[i] == heading)
            return &lists[i];
    return nullptr;
}

TextReport parse_text_report(std::string const& text)
{
    TextReport report;
    // Counts the empty lines passed: 0 is the span and its notes, 1 the summary, and from 2 on
    // each section is a heading with its entries.
    int section = 0;
    bool heading_next = false;
    for (auto const& line : testing_support::lines_of(text)) {
        if (line.empty()) {
            ++section;
            heading_next = section >= 2;
            continue;
        }
        if (section == 0) {
            if (report.span.empty())
                report.span = line;
            else
                report.run_notes.push_back(line);
        } else if (section == 1) {
            report.summary.push_back(line);
        } else if (heading_next) {
            report.headings.push_back(line);
            report.lists.emplace_back();
            heading_next = false;
        } else if (!report.lists.empty()) {
            // rfind with position 0 matches only at the start, so "  c:\DATA\new.txt" loses its
            // two spaces and an unindented line stays whole.
            report.lists.back().push_back(line.substr(line.rfind("  ", 0) == 0 ? 2 : 0));
        }
    }
    return report;
}

} // namespace tools_tests
