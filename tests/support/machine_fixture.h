#pragma once
// A throw-away machine for tests: a prefix under the system's temporary
// folder with drive C (drive_c/), C:\WINDOWS\ and C:\ORNEX\, made the
// process's machine while the fixture lives. Programs of the build can be run
// against it with a script of user actions. The first fixture sets the
// process's time zone (TZ) to one where it is early morning now, so that a
// test's "today" and its programs' "today" are the same day.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int status = -1;    // exit status; 128 + signal when killed
    std::string log;    // the toolkit log (KORVANE_UI_LOG)
    std::string output; // standard output and error
};

class MachineFixture {
public:
    MachineFixture();
    ~MachineFixture();
    MachineFixture(MachineFixture const&) = delete;
    MachineFixture& operator=(MachineFixture const&) = delete;

    std::filesystem::path const& prefix() const { return m_prefix; }
    std::filesystem::path drive_root(char letter = 'c') const;
    // Host path of a path inside drive C given with forward slashes ("ORNEX/Report.dat").
    std::filesystem::path host(std::string_view relative) const;

    // Makes a file (and its folders) on drive C with the given bytes.
    void write(std::string_view relative, std::string_view bytes) const;
    // Its bytes, or "" when missing.
    std::string read(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    void make_folder(std::string_view relative) const;
    void remove(std::string_view relative) const;

    // Adds drive `letter` as host folder PREFIX/drive_<letter>; `ini` holds the
    // lines of its [drive x] section ("type = removable").
    std::filesystem::path add_drive(char letter, std::vector<std::string> ini = {});
    // Appends lines to machine.ini's [machine] section.
    void set_machine_lines(std::vector<std::string> lines);

    // Writes C:\ORNEX\ORNEX.ini with CR LF lines.
    void write_settings(std::vector<std::string> const& lines) const;
    // The first settings of a fresh install: drive "c", no purge, every item on,
    // turn-off times on, temporary files ignored, no password.
    void write_default_settings() const;

    // Runs build/bin/<program> with KORVANE_PREFIX set to this machine,
    // KORVANE_UI=script:FILE holding the script lines, KORVANE_UI_LOG a file.
    // With KORVANE_TEST_UI=qt the script drives the real windows instead
    // (KORVANE_UI=qt, KORVANE_UI_SCRIPT=FILE, QT_QPA_PLATFORM=qt_platform()),
    // and so does `extra_env` KORVANE_UI=qt; any other KORVANE_UI there keeps
    // script:FILE.
    // `extra_env` adds or overrides variables. Kills it after `timeout_seconds`.
    ProgramRun run(std::string_view program, std::vector<std::string> const& script = {},
        std::map<std::string, std::string> const& extra_env = {}, int timeout_seconds = 60) const;

    // Runs build/bin/<program> with command-line arguments and no script
    // (KORVANE_UI=headless unless extra_env says otherwise).
    ProgramRun run_command(std::string_view program, std::vector<std::string> const& arguments,
        std::map<std::string, std::string> const& extra_env = {}, int timeout_seconds = 120) const;

private:
    ProgramRun spawn(std::string_view program, std::vector<std::string> const& arguments,
        std::map<std::string, std::string> const& env, int timeout_seconds) const;
    void write_machine_ini() const;
    std::filesystem::path m_prefix;
    std::vector<std::string> m_machine_lines;
    std::map<char, std::vector<std::string>> m_drive_lines;
};

// True when the test's scripts drive the real windows (KORVANE_TEST_UI=qt).
bool scripts_run_on_windows();

// QT_QPA_PLATFORM for a program on real windows: the one the test run names,
// else the offscreen platform with a screen of 1024 x 768 pixels.
std::string qt_platform();

// LSAN_OPTIONS for a program on real windows under a sanitizer build: the
// test run's own, and the caches of the font library left alone.
std::string qt_leak_options();

// The built program's host path.
std::filesystem::path program_path(std::string_view program);
// Splits a text into lines at CR LF or LF.
std::vector<std::string> lines_of(std::string_view text);
// Joins lines with CR LF after each.
std::string crlf(std::initializer_list<std::string_view> lines);
std::string crlf(std::vector<std::string> const& lines);

} // namespace testing_support
