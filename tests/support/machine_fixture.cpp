/*
 * Gives each test its own folder tree under the system's temporary folder, makes it the process's
 * machine and runs built programs against it. The constructor pins the time zone, makes the
 * folders and writes machine.ini; later changes to the drive or machine lines rewrite machine.ini
 * from the fields and load it again. run() and run_command() differ in the environment they put
 * together, and both hand it to spawn(), which forks, waits and collects the output. Scripts, logs
 * and outputs lie in the prefix and go with it.
 */
#include "tests/support/machine_fixture.h"

#include "platform/machine.h"
#include "tests/support/child_process.h"
#include "tests/support/settings_lines.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// Binary, so that CR LF and NUL bytes reach the test unchanged. A file that cannot be opened reads
// as an empty text, which is what run() returns when a program left no log.
std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(fs::path const& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The process id keeps test processes running side by side apart, the counter the fixtures within
// one process. A folder left by an earlier process with the same id is removed first, so that a
// fixture starts empty.
fs::path make_unique_prefix()
{
    static std::atomic<int> counter { 0 };
    auto base
        = fs::temp_directory_path() / ("korvane-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(base);
    fs::create_directories(base);
    return base;
}

// Tests write today's date into markers and reports, and the programs they
// start read it back a moment later; the recorder also counts the time after
// noon as the next day. So that neither midnight nor noon can fall between
// the two, the test process and every program it starts live in a fixed zone
// (no summer time) in which it is now between six and seven in the morning.
// A test that wants another hour passes its own TZ to run().
void pin_time_zone_to_the_morning()
{
    static std::once_flag pinned;
    std::call_once(pinned, [] {
        using namespace std::chrono;
        auto now = system_clock::now();
        auto utc_hour = static_cast<int>(floor<hours>(now - floor<days>(now)).count());
        // The added 24 keeps the remainder from being negative. At 14:20 UTC, 6 - 14 = -8 gives
        // 16, which is above 12 and becomes -8: the zone is KRV8 and the local time 06:20.
        int ahead = ((6 - utc_hour) % 24 + 24) % 24;
        if (ahead > 12)
            ahead -= 24;
        // A POSIX zone "KRV-3" is three hours ahead of UTC.
        std::string zone = "KRV" + std::to_string(-ahead);
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    });
}

} // namespace

// m_prefix is the first member, so the comma expression pins the zone before the fixture does
// anything else.
MachineFixture::MachineFixture()
    : m_prefix((pin_time_zone_to_the_morning(), make_unique_prefix()))
{
    fs::create_directories(m_prefix / "drive_c" / "WINDOWS");
    fs::create_directories(m_prefix / "drive_c" / "ORNEX");
    write_machine_ini();
}

// Errors are dropped because a destructor must not throw. A test may have taken rights away from
// the prefix folder itself; the owner's rights come back first, since without them its entries
// could not be listed or deleted.
MachineFixture::~MachineFixture()
{
    std::error_code ignored;
    fs::permissions(m_prefix, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_prefix, ignored);
}

fs::path MachineFixture::drive_root(char letter) const
{
    return m_prefix / (std::string("drive_") + static_cast<char>(std::tolower(letter)));
}

// The path must not begin with a slash: joining an absolute path would replace the drive's root
// and lead out of the throw-away machine.
fs::path MachineFixture::host(std::string_view relative) const
{
    return drive_root('c') / fs::path(relative);
}

void MachineFixture::write(std::string_view relative, std::string_view bytes) const
{
    write_file(host(relative), bytes);
}
std::string MachineFixture::read(std::string_view relative) const
{
    return read_file(host(relative));
}
bool MachineFixture::exists(std::string_view relative) const
{
    return fs::exists(host(relative));
}
void MachineFixture::make_folder(std::string_view relative) const
{
    fs::create_directories(host(relative));
}
void MachineFixture::remove(std::string_view relative) const
{
    fs::remove_all(host(relative));
}

fs::path MachineFixture::add_drive(char letter, std::vector<std::string> ini)
{
    auto root = drive_root(letter);
    fs::create_directories(root);
    fs::create_directories(m_prefix / "dosdevices");
    auto link = m_prefix / "dosdevices" / (std::string(1, static_cast<char>(std::tolower(letter))) + ":");
    std::error_code ignored;
    // Removes the link, not the folder behind it: a drive added again keeps its files, and making
    // the link would fail while the old one stood.
    fs::remove(link, ignored);
    fs::create_directory_symlink(root, link);
    if (!fs::exists(m_prefix / "dosdevices" / "c:"))
        fs::create_directory_symlink(drive_root('c'), m_prefix / "dosdevices" / "c:");
    m_drive_lines[static_cast<char>(std::tolower(letter))] = std::move(ini);
    write_machine_ini();
    return root;
}

void MachineFixture::set_machine_lines(std::vector<std::string> lines)
{
    m_machine_lines.insert(m_machine_lines.end(), lines.begin(), lines.end());
    write_machine_ini();
}

// Const because no field changes, though the file and the process's machine do. After
// add_drive('D', {"type = removable"}) the text is [machine], [drive d] and type = removable, each
// on its own line.
void MachineFixture::write_machine_ini() const
{
    std::string text = "[machine]\n";
    for (auto const& line : m_machine_lines)
        text += line + "\n";
    for (auto const& [letter, lines] : m_drive_lines) {
        text += std::string("[drive ") + letter + "]\n";
        for (auto const& line : lines)
            text += line + "\n";
    }
    write_file(m_prefix / "machine.ini", text);
    platform::set_machine(platform::Machine::load(m_prefix));
}

void MachineFixture::write_settings(std::vector<std::string> const& lines) const
{
    write("ORNEX/ORNEX.ini", crlf(lines));
}

void MachineFixture::write_default_settings() const
{
    write_settings(SettingsLines {}.lines());
}

ProgramRun MachineFixture::run(std::string_view program, std::vector<std::string> const& script,
    std::map<std::string, std::string> const& extra_env, int timeout_seconds) const
{
    static std::atomic<int> counter { 0 };
    int n = counter++;
    auto script_path = m_prefix / ("script-" + std::to_string(n) + ".txt");
    auto log_path = m_prefix / ("log-" + std::to_string(n) + ".txt");
    std::string script_text;
    for (auto const& line : script)
        script_text += line + "\n";
    write_file(script_path, script_text);

    std::map<std::string, std::string> env {
        { "KORVANE_PREFIX", m_prefix.string() },
        { "KORVANE_UI_LOG", log_path.string() },
    };
    // The caller's KORVANE_UI only chooses the mode: "qt" selects the windows even in a headless
    // pass, another value the script form even in a windowed one.
    auto chosen = extra_env.find("KORVANE_UI");
    bool on_windows = chosen == extra_env.end() ? scripts_run_on_windows() : chosen->second == "qt";
    if (on_windows) {
        env["KORVANE_UI"] = "qt";
        env["KORVANE_UI_SCRIPT"] = script_path.string();
        if (!extra_env.count("QT_QPA_PLATFORM"))
            env["QT_QPA_PLATFORM"] = qt_platform();
        env["LSAN_OPTIONS"] = qt_leak_options();
    } else {
        env["KORVANE_UI"] = "script:" + script_path.string();
    }
    // Last, so that the caller's variables win. KORVANE_UI is left out because the value set above
    // already holds the chosen mode or the script's path.
    for (auto const& [key, value] : extra_env)
        if (key != "KORVANE_UI")
            env[key] = value;

    auto result = spawn(program, {}, env, timeout_seconds);
    result.log = read_file(log_path);
    return result;
}

ProgramRun MachineFixture::run_command(std::string_view program, std::vector<std::string> const& arguments,
    std::map<std::string, std::string> const& extra_env, int timeout_seconds) const
{
    // Defaults that extra_env may replace, KORVANE_UI included. No log is read for such a run, so
    // the returned log stays empty.
    std::map<std::string, std::string> env { { "KORVANE_PREFIX", m_prefix.string() }, { "KORVANE_UI", "headless" } };
    for (auto const& [key, value] : extra_env)
        env[key] = value;
    return spawn(program, arguments, env, timeout_seconds);
}

ProgramRun MachineFixture::spawn(std::string_view program, std::vector<std::string> const& arguments,
    std::map<std::string, std::string> const& env, int timeout_seconds) const
{
    static std::atomic<int> counter { 0 };
    auto out_path = m_prefix / ("out-spawn-" + std::to_string(counter++) + ".txt");
    ArgumentVector const argv(program_path(program).string(), arguments);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // No display unless the test names one.
        leave_the_display();
        for (auto const& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        if (!freopen(out_path.c_str(), "w", stdout) || !freopen(out_path.c_str(), "a", stderr))
            _exit(126);
        if (chdir(m_prefix.c_str()) != 0)
            _exit(126);
        // execv returns only on failure. _exit then ends the child without running the exit
        // handlers copied from the test process; 127 tells this failure from the 126 of a failed
        // setup step.
        execv(argv.program(), argv.get());
        _exit(127);
    }
    ProgramRun result;
    result.status = wait_for_child(pid, std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds));
    result.output = read_file(out_path);
    return result;
}

// Unset, empty and plain "offscreen" give the platform with the configured screen; another value,
// such as "xcb", is returned as it is.
std::string qt_platform()
{
    char const* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && *chosen && std::string_view(chosen) != "offscreen")
        return chosen;
    // The screen of the headless backend, so that centred windows stand where
    // they stand headless.
    return "offscreen:configfile=" KORVANE_SOURCE_DIR "/tests/support/offscreen-screen.json";
}

std::string qt_leak_options()
{
    std::string options = "suppressions=" KORVANE_SOURCE_DIR "/tests/support/lsan-qt.supp";
    if (char const* given = std::getenv("LSAN_OPTIONS"); given && *given)
        options = std::string(given) + ":" + options;
    return options;
}

bool scripts_run_on_windows()
{
    char const* chosen = std::getenv("KORVANE_TEST_UI");
    return chosen && std::string_view(chosen) == "qt";
}

fs::path program_path(std::string_view program)
{
    return fs::path(KORVANE_BIN_DIR) / std::string(program);
}

// A CR is dropped only directly before an LF; a lone CR stays in its line. Text after the last LF
// counts as a line only when not empty: "a\r\n\r\nb" gives a, an empty line and b, while "a\n"
// gives just a.
std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::string crlf(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (auto line : lines)
        text.append(line).append("\r\n");
    return text;
}

std::string crlf(std::vector<std::string> const& lines)
{
    std::string text;
    for (auto const& line : lines)
        text.append(line).append("\r\n");
    return text;
}

} // namespace testing_support
