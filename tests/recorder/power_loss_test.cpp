// A power cut after each step of a recorder run: the run is stopped again
// and again while it works, and every distinct state of the install folder
// it passes through (a work file made, a file renamed into place, a marker
// written or removed, the report grown) is kept as the machine would find it
// after a power cut at that moment. From each, the next run recovers: every
// change of the run stands in the report exactly once, the snapshot is
// whole, and no work file stays.
#include "tests/recorder/frame_fixture.h"
#include "tests/support/crlf_lines.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace frame_testing;
using testing_support::crlf;
using testing_support::lines_of;
namespace fs = std::filesystem;

namespace {

void write_file(fs::path const& path, std::string const& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

pid_t start_recorder(MachineFixture const& machine)
{
    auto exe = testing_support::program_path("ORNREC");
    pid_t pid = fork();
    if (pid == 0) {
        setenv("KORVANE_PREFIX", machine.prefix().c_str(), 1);
        setenv("KORVANE_UI", "headless", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// What tells one state of the folder from the next: its names, and the
// sizes of the files being written.
std::string signature_of(fs::path const& folder)
{
    std::vector<std::string> parts;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(folder, error)) {
        std::error_code size_error;
        auto size = entry.file_size(size_error);
        parts.push_back(entry.path().filename().string() + ":" + std::to_string(size_error ? 0 : size));
    }
    std::sort(parts.begin(), parts.end());
    std::string joined;
    for (auto const& part : parts)
        joined += part + "/";
    return joined;
}

Lines records_of(Lines const& report)
{
    Lines records;
    for (auto const& line : report)
        if (!line.empty() && line[0] != '*')
            records.push_back(line);
    std::sort(records.begin(), records.end());
    return records;
}

TEST(PowerLoss, AfterEachStepOfARunTheNextRunRecovers)
{
    MachineFixture machine;
    auto c = machine.drive_root('c');
    for (int folder = 0; folder < 30; ++folder)
        for (int file = 0; file < 20; ++file)
            write_file(c / "DATA" / ("D" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"), "old");
    write_file(c / "WINDOWS" / "WIN.INI", "[windows]\r\nload=\r\n");
    // The automatic purge runs too: the report has runs old enough to go.
    machine.write_settings(settings(false, 30));
    ASSERT_EQ(machine.run("ORNREC").status, 0);
    for (int folder = 0; folder < 30; ++folder) {
        write_file(c / "DATA" / ("D" + std::to_string(folder)) / "added.txt", "a");
        fs::remove(c / "DATA" / ("D" + std::to_string(folder)) / "f0.txt");
    }
    write_file(c / "WINDOWS" / "WIN.INI", "[windows]\r\nload=new.exe\r\n");
    std::string today = lines_of(machine.read("ORNEX/Snapshot.dat")).at(0).substr(0, 10);
    Lines old_runs { "*01-02-2000 @ 08:00:00", "AC:\\OLD\\", "*" + today + " @ 00:00:01" };
    for (int i = 0; i < 30000; ++i)
        old_runs.push_back("DC:\\KEPT\\file" + std::to_string(i) + ".txt");
    machine.write("ORNEX/Report.dat", crlf(old_runs));

    auto install = machine.host("ORNEX");
    auto before = machine.prefix() / "before";
    fs::copy(install, before, fs::copy_options::recursive);

    // The run alone: what every recovery must come to.
    ASSERT_EQ(machine.run("ORNREC").status, 0);
    Lines const expected_records = records_of(lines_of(machine.read("ORNEX/Report.dat")));
    Lines const whole_snapshot = lines_of(machine.read("ORNEX/Snapshot.dat"));

    // The run again from the same start, stopped at every step it takes.
    fs::remove_all(install);
    fs::copy(before, install, fs::copy_options::recursive);
    std::vector<fs::path> states;
    std::set<std::string> seen;
    pid_t pid = start_recorder(machine);
    for (;;) {
        kill(pid, SIGSTOP);
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) == pid && !WIFSTOPPED(status))
            break;
        if (seen.insert(signature_of(install)).second) {
            auto state = machine.prefix() / ("state-" + std::to_string(states.size()));
            fs::copy(install, state, fs::copy_options::recursive);
            states.push_back(state);
        }
        kill(pid, SIGCONT);
    }
    std::set<std::string> names;
    for (auto const& state : states)
        for (auto const& entry : fs::directory_iterator(state))
            names.insert(entry.path().filename().string());
    std::cout << "power loss: " << states.size() << " states of one run; names met:";
    for (auto const& name : names)
        std::cout << " " << name;
    std::cout << std::endl;
    EXPECT_GE(states.size(), 6u);

    int recovered = 0;
    for (auto const& state : states) {
        SCOPED_TRACE(state.filename().string());
        fs::remove_all(install);
        fs::copy(state, install, fs::copy_options::recursive);
        auto next = machine.run("ORNREC");
        EXPECT_EQ(next.status, 0) << next.output;
        auto report = lines_of(machine.read("ORNEX/Report.dat"));
        std::map<std::string, int> headers;
        for (auto const& line : report) {
            if (!line.empty() && line[0] == '*') {
                EXPECT_EQ(++headers[line], 1) << "a run header twice: " << line;
            }
        }
        bool same = records_of(report) == expected_records;
        EXPECT_TRUE(same) << "records lost or twice after a cut in " << state.filename();
        auto snapshot = lines_of(machine.read("ORNEX/Snapshot.dat"));
        bool whole = snapshot.size() == whole_snapshot.size()
            && std::equal(snapshot.begin() + 1, snapshot.end(), whole_snapshot.begin() + 1);
        EXPECT_TRUE(whole) << "the snapshot is not whole after a cut in " << state.filename();
        for (auto const& entry : fs::directory_iterator(install)) {
            auto name = entry.path().filename().string();
            bool ours = name == "ORNEX.ini" || name == "Report.dat" || name == "Snapshot.dat" || name == "Error.log";
            EXPECT_TRUE(ours) << "left behind: " << name;
        }
        recovered += same && whole;
    }
    std::cout << "power loss: " << recovered << " of " << states.size() << " recovered whole" << std::endl;
}

} // namespace
