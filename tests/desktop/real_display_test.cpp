// The programs on a real window system (Xvfb) and the host's close requests
// reaching a program on real windows while a message box is up.

#include "tests/desktop/desktop_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <vector>

#if KORVANE_HAS_XCB
#include <cstdint>
#include <cstring>
#include <xcb/xcb.h>
#endif
#include <unistd.h>

namespace {

using desktop_testing::Lines;
using testing_support::MachineFixture;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so the waiting loops can poll a log
// before the program has created it.
std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a program with `env` added to this process's environment.
pid_t start(fs::path const& program, std::map<std::string, std::string> const& env, fs::path const& output)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The displays of the host are dropped before env is applied, so the program sees a
        // display only if the caller names one. The other order would remove the test's own
        // DISPLAY.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (auto const& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the forked copy at once, without running the
        // test process's exit handlers or flushing its copied buffers, and the parent reads 127 as
        // the status.
        _exit(127);
    }
    return pid;
}

// Waits for the process at most `seconds`; its exit status, or -1 when it
// did not end (it is killed then).
int wait_for_end(pid_t pid, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG makes waitpid return 0 while the process still runs, so the loop keeps its
        // deadline. A death by signal is reported above 128: SIGTERM, 15, gives 143, which cannot
        // be taken for a normal exit with 0.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // This wait may block, since SIGKILL cannot be caught; it collects the dead child so that no
    // zombie is left.
    waitpid(pid, &status, 0);
    return -1;
}

bool wait_for_text(fs::path const& file, std::string const& text, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (read_text(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(RealWindows, AHostCloseRequestReachesTheViewerWhileAMessageBoxIsUp)
{
    struct Case {
        char const* name;
        int signal;
    };
    Case const cases[] = { { "Windows ending", SIGTERM }, { "log-off", SIGHUP }, { "task list", SIGINT } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture machine; // no settings file: the viewer says so in a box and waits for Ok
        auto log = machine.prefix() / "log.txt";
        auto env = desktop_testing::windows_env();
        env["KORVANE_PREFIX"] = machine.prefix().string();
        env["KORVANE_UI_LOG"] = log.string();
        pid_t viewer = start(testing_support::program_path("ORNEX"), env, machine.prefix() / "out.txt");
        // The signal must arrive while the box is up, so the test first waits for the box's text
        // in the log. Sent sooner, it would reach a program that is still starting.
        ASSERT_TRUE(wait_for_text(log, "Configuration file for Korvane is missing", 30)) << read_text(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the box's own loop runs
        kill(viewer, c.signal);
        // A viewer killed by the signal itself would give 128 plus its number, so 0 shows that it
        // took the request and closed in its own way.
        EXPECT_EQ(wait_for_end(viewer, 20), 0) << read_text(log) << read_text(machine.prefix() / "out.txt");
    }
}

// An X server of its own for the test, on a display number it picks.
class Xvfb {
public:
    // Xvfb picks a free display number and writes it with a newline to the pipe end named by
    // -displayfd. The constructor blocks on that line, so the server is ready once display() holds
    // a value. If the pipe or the program fails, display() stays empty and the tests skip.
    Xvfb()
    {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(pipe_ends[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::string fd = std::to_string(pipe_ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent must close its own copy of the write end. Otherwise the read below would
        // never see the end of the pipe when Xvfb exits without writing a number, and the test
        // would hang.
        close(pipe_ends[1]);
        std::string number;
        char c;
        // Reads one byte at a time up to the newline: the bytes 7 and newline give the display
        // ":7".
        while (read(pipe_ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe_ends[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~Xvfb() { stop(); }
    // Ends the server, as the end of a desktop session does.
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            // Makes a second stop() do nothing. One test stops the server itself and the
            // destructor calls stop() again, when the old process number may belong to another
            // process.
            m_pid = -1;
        }
    }
    // A copy would hold the same process number and end the server while the other object still
    // uses it.
    Xvfb(Xvfb const&) = delete;
    Xvfb& operator=(Xvfb const&) = delete;
    std::string const& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST(RealWindows, AReportFlowOnAnXServerLogsAsHeadless)
{
    Xvfb server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    Lines const script = { "dump MainForm", "click MainForm.Command2", "select DateRangeForm.cmbStop 1",
        "dump DateRangeForm", "key DateRangeForm enter", "click ReportForm.Command5", "dump ReportForm",
        "click ReportForm.OkButton", "close MainForm user" };
    auto prepare = [](MachineFixture& machine) {
        machine.write_default_settings();
        machine.write("ORNEX/Report.dat",
            testing_support::crlf(
                { "*01-01-2024 @ 08:00:00", "CC:\\NEW\\a.txt", "*01-02-2024 @ 08:00:00", "DC:\\OLD\\b.txt" }));
    };
    testing_support::ProgramRun headless, windows;
    {
        MachineFixture machine;
        prepare(machine);
        headless = machine.run("ORNEX", script, { { "KORVANE_UI", "script" } });
    }
    {
        MachineFixture machine;
        prepare(machine);
        auto shots = desktop_testing::shots_folder("ORNEX-xvfb");
        // The environment is written out here because windows_env takes its platform from
        // qt_platform(), while this run has to use xcb on the test's own server.
        windows = machine.run("ORNEX", script,
            { { "KORVANE_UI", "qt" }, { "QT_QPA_PLATFORM", "xcb" }, { "DISPLAY", server.display() },
                { "KORVANE_UI_SHOTS", shots.string() } });
        EXPECT_TRUE(fs::exists(shots / "ReportForm-1.png"));
    }
    EXPECT_EQ(headless.status, 0) << headless.log;
    EXPECT_EQ(windows.status, 0) << windows.output;
    EXPECT_EQ(testing_support::lines_of(windows.log), testing_support::lines_of(headless.log)) << windows.output;
}

// The recorder's records of running programs in PREFIX/run/.
std::vector<fs::path> run_records(MachineFixture const& machine)
{
    std::vector<fs::path> records;
    std::error_code ignored;
    // With the error code given, a missing run folder yields an empty range instead of an
    // exception, so no folder counts as no records. rfind from position 0 compared with 0 tests
    // for a leading "ORNREC.".
    for (auto const& entry : fs::directory_iterator(machine.prefix() / "run", ignored))
        if (entry.path().filename().string().rfind("ORNREC.", 0) == 0)
            records.push_back(entry.path());
    return records;
}

bool process_ended(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled; failure is
    // taken as its end.
    if (kill(pid, 0) != 0)
        return true;
    // A process that has ended but is not yet collected by its parent still answers signal 0. The
    // third field of its stat line tells: "412 (name) Z" gives Z, a zombie, and X means dead. The
    // recorder is no direct child of this test, so waitpid cannot be used on it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return (stat >> number >> name >> state) && (state == "Z" || state == "X");
}

// A log-out that takes the X server down before the session's signal reaches
// the resident recorder: the display's loss ends the session for it, so the
// turn-off time is noted and the recorder ends, leaving no record behind.
TEST(RealWindows, TheResidentRecorderTakesTheDisplaysLossForTheSessionsEnd)
{
    Xvfb server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    MachineFixture machine;
    // Setup gets configuration and data folders inside the machine's prefix, so it does not write
    // to those of the user running the tests.
    std::map<std::string, std::string> env { { "XDG_CONFIG_HOME", (machine.prefix() / "host-config").string() },
        { "XDG_DATA_HOME", (machine.prefix() / "host-data").string() } };
    ASSERT_EQ(machine.run("ORNSETUP", {}, env).status, 0);
    env.insert({ { "KORVANE_UI", "qt" }, { "QT_QPA_PLATFORM", "xcb" }, { "DISPLAY", server.display() },
        { "LSAN_OPTIONS", testing_support::qt_leak_options() } });
    auto logon = machine.run_command("korvane-machine", { "logon" }, env);
    ASSERT_EQ(logon.status, 0) << logon.output;
    auto records = run_records(machine);
    ASSERT_EQ(records.size(), 1u);
    // The process number stands between two dots of the record's name. For a name shaped like
    // ORNREC.412.x, stem gives ORNREC.412, extension gives .412 and substr(1) gives 412. A name
    // without a last part would leave nothing for stoi to read.
    pid_t recorder = std::stoi(records.front().stem().extension().string().substr(1));
    ASSERT_FALSE(process_ended(recorder)) << "the recorder stays resident to note the turn-off";
    // The last line must not start with "~" yet; otherwise the same check after the server's end
    // would prove nothing.
    ASSERT_NE(testing_support::lines_of(machine.read("ORNEX/Snapshot.dat")).back().substr(0, 1), "~");
    // It has shown no window, so the window libraries were never loaded (a
    // sanitizer build loads them at the start, ui/CMakeLists.txt).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    auto maps = read_text("/proc/" + std::to_string(recorder) + "/maps");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find("libQt6"), std::string::npos);
#endif

    server.stop();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!process_ended(recorder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The result is kept before the kill, so that ending a stuck recorder by force cannot turn the
    // failure into a pass.
    bool ended = process_ended(recorder);
    if (!ended)
        kill(recorder, SIGKILL);
    EXPECT_TRUE(ended);
    auto log = read_text(machine.prefix() / "logs" / "ORNREC.log");
    EXPECT_EQ(log.find("X11 connection broke"), std::string::npos) << log;
    auto snapshot = testing_support::lines_of(machine.read("ORNEX/Snapshot.dat"));
    ASSERT_FALSE(snapshot.empty());
    EXPECT_EQ(snapshot.back().substr(0, 1), "~") << log;
    EXPECT_EQ(snapshot.back().find("Closed illegally"), std::string::npos);
    EXPECT_TRUE(run_records(machine).empty()) << "no record outlives the recorder";
}

#if KORVANE_HAS_XCB

// A window manager on the test's X server.
class WindowManager {
public:
    // Returns without waiting for the window manager to be ready. A program that is not found ends
    // the child with 127, which running() then notices, so callers poll for readiness and watch
    // running() together.
    WindowManager(std::string const& display, char const* program)
    {
        m_pid = fork();
        if (m_pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("DISPLAY", display.c_str(), 1);
            execlp(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    WindowManager(WindowManager const&) = delete;
    WindowManager& operator=(WindowManager const&) = delete;
    // False when the program could not be started.
    bool running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// What the window manager says of the managed windows, over X.
class WindowManagerView {
public:
    // xcb_connect returns a connection object even when it fails, so the failure has to be asked
    // for through connected(), and the destructor can disconnect in either case.
    explicit WindowManagerView(std::string const& display)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
    }
    ~WindowManagerView() { xcb_disconnect(m_connection); }
    WindowManagerView(WindowManagerView const&) = delete;
    WindowManagerView& operator=(WindowManagerView const&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }
    bool has_property(char const* atom_name) const { return !property(root(), atom(atom_name), XCB_ATOM_ANY).empty(); }
    // The managed window with that title, or 0.
    xcb_window_t window_titled(std::string const& title) const
    {
        auto clients = property(root(), atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        // The list arrives as raw bytes, four to a window id: 12 bytes are three windows. memcpy
        // is used because the string's bytes need not be aligned for a 32-bit read.
        for (std::size_t at = 0; at + 4 <= clients.size(); at += 4) {
            xcb_window_t window = 0;
            std::memcpy(&window, clients.data() + at, 4);
            // A window that closed since the list was read gives an empty title here and is passed
            // over.
            if (property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")) == title)
                return window;
        }
        return 0;
    }
    // The frame the window manager draws around the window: left, right, top, bottom.
    std::vector<std::uint32_t> frame_extents(xcb_window_t window) const
    {
        auto bytes = property(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        // A full answer is 16 bytes, so four numbers. A property not set yet gives an empty
        // vector, which lets the caller tell "no answer so far" from a frame of zero width.
        std::vector<std::uint32_t> extents(bytes.size() / 4);
        std::memcpy(extents.data(), bytes.data(), extents.size() * 4);
        return extents;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }
    xcb_atom_t atom(char const* name) const
    {
        // The 0 asks the server to create the atom if it is new, so a name nobody has used yet
        // leads to an empty property and not to an error.
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        // The length is counted in units of four bytes, so at most 16384 bytes come back. A
        // missing property or one of another type yields an empty string, as does a failed
        // request.
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 4096), nullptr);
        std::string value;
        if (reply)
            value.assign(static_cast<char const*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        // The reply is allocated by xcb and belongs to the caller; free accepts null after a
        // failed request.
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
};

// Under a window manager that draws every button it likes whatever a
// window's hints say (openbox), the windows take no frame from it: each
// draws its own title bar with the buttons its form has.
TEST(RealWindows, AWindowManagerAddsNoFrameOrButtonsOfItsOwn)
{
    Xvfb server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    WindowManager openbox(server.display(), "openbox");
    // Destruction runs backwards: the view disconnects first, then the window manager ends, then
    // the server, so neither loses its display while in use.
    WindowManagerView view(server.display());
    ASSERT_TRUE(view.connected());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The window manager sets this property on the root window once it is in charge. Starting the
    // viewer sooner could show a window that is not managed yet. The loop also ends when openbox
    // has exited, so a machine without it skips quickly.
    while (!view.has_property("_NET_SUPPORTING_WM_CHECK") && openbox.running()
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!view.has_property("_NET_SUPPORTING_WM_CHECK"))
        GTEST_SKIP() << "openbox is not installed";

    MachineFixture machine;
    machine.write_default_settings();
    machine.write("ORNEX/Report.dat", testing_support::crlf({ "*01-01-2024 @ 08:00:00", "CC:\\NEW\\a.txt" }));
    auto script = machine.prefix() / "script.txt";
    // Each "on" line holds its click back until the named file appears, which keeps a window up
    // while the test examines it. The temporary stream closes at the end of the statement, so the
    // script is complete before the viewer starts.
    std::ofstream(script) << "click MainForm.Command2\non C:\\ORNEX\\go.txt click DateRangeForm.Command2\n"
                          << "on C:\\ORNEX\\go2.txt click MainForm.Command3\n";
    auto log = machine.prefix() / "log.txt";
    auto env = desktop_testing::windows_env();
    env["QT_QPA_PLATFORM"] = "xcb";
    env["DISPLAY"] = server.display();
    env["KORVANE_PREFIX"] = machine.prefix().string();
    env["KORVANE_UI_SCRIPT"] = script.string();
    env["KORVANE_UI_LOG"] = log.string();
    pid_t viewer = start(testing_support::program_path("ORNEX"), env, machine.prefix() / "out.txt");

    struct Shown {
        char const* title;
        char const* go; // what ends its showing
    };
    // The order follows the script: go.txt closes the date range window, and go2.txt then ends the
    // program from the main window.
    for (auto [title, go] : { Shown { "Select start and stop times for change report", "ORNEX/go.txt" },
             Shown { "Korvane", "ORNEX/go2.txt" } }) {
        SCOPED_TRACE(title);
        xcb_window_t window = 0;
        std::vector<std::uint32_t> extents;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // The window is looked up afresh on each pass, as it may not be listed yet, and its
            // extents may be set later than its title. Only four numbers end the wait early.
            window = view.window_titled(title);
            extents = window ? view.frame_extents(window) : std::vector<std::uint32_t> {};
            if (extents.size() == 4)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(window, 0u) << read_text(log);
        EXPECT_EQ(extents, (std::vector<std::uint32_t> { 0, 0, 0, 0 })) << "the window manager drew a frame";
        // Written after the checks, because this file makes the viewer close the window they look
        // at.
        machine.write(go, "go");
    }
    EXPECT_EQ(wait_for_end(viewer, 30), 0) << read_text(log) << read_text(machine.prefix() / "out.txt");
}

#endif

} // namespace
