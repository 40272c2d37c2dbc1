// The window backend is a module that the programs load when they first need
// a window. A program that cannot load it says why and goes on without
// windows, as on a display it cannot reach; it never ends by a crash.
#include "tests/support/child_process.h"
#include "tests/support/machine_fixture.h"
#include "ui/window_backend_module.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::MachineFixture;

namespace {

std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `program` with `env` (no display of the host), its output into
// `output`; its status, 128 + the signal when one ended it (killed after a
// minute).
int run(fs::path const& program, std::map<std::string, std::string> const& env, fs::path const& output)
{
    pid_t pid = fork();
    if (pid == 0) {
        testing_support::leave_the_display();
        for (auto const& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return testing_support::wait_for_child(pid, std::chrono::steady_clock::now() + std::chrono::seconds(60));
}

struct ModuleRun {
    int status = 0;
    std::string output; // the program's standard output and error
    std::string log;    // what its script dumped
};

// Runs a copy of ORNEX made in a folder of the machine's own, as the setup
// copies the programs into a machine, on real windows driven by a script;
// `module_text`, when given, is put beside the copy as its module.
ModuleRun run_copied_viewer(char const* module_text)
{
    MachineFixture machine;
    machine.write_default_settings();
    auto folder = machine.prefix() / "elsewhere";
    fs::create_directories(folder);
    fs::copy_file(testing_support::program_path("ORNEX"), folder / "ORNEX");
    if (module_text) {
        fs::create_directories(folder / ui::kModulesFolderName);
        std::ofstream(folder / ui::kModulesFolderName / ui::kWindowBackendModuleName) << module_text;
    }
    std::ofstream(machine.prefix() / "script.txt") << "dump MainForm\nclose MainForm user\n";
    auto log = machine.prefix() / "log.txt";
    ModuleRun result;
    result.status = run(folder / "ORNEX",
        { { "KORVANE_PREFIX", machine.prefix().string() }, { "KORVANE_UI", "qt" },
            { "KORVANE_UI_SCRIPT", (machine.prefix() / "script.txt").string() }, { "KORVANE_UI_LOG", log.string() },
            { "QT_QPA_PLATFORM", "offscreen" }, { "LSAN_OPTIONS", testing_support::qt_leak_options() } },
        machine.prefix() / "out.txt");
    result.output = read_text(machine.prefix() / "out.txt");
    result.log = read_text(log);
    return result;
}

// A machine set up from a build tree holds copies of its programs; they find
// the module that the same build made and show real windows.
TEST(WindowModule, ACopyOfAProgramFindsTheModuleOfItsBuild)
{
    auto viewer = run_copied_viewer(nullptr);
    EXPECT_EQ(viewer.status, 0) << viewer.output;
    EXPECT_EQ(viewer.output.find("cannot load the window backend"), std::string::npos) << viewer.output;
    EXPECT_NE(viewer.log.find("MainForm kind=form"), std::string::npos) << viewer.log;
}

TEST(WindowModule, AProgramThatCannotLoadItSaysWhyAndGoesOnWithoutWindows)
{
    // A module beside the program is tried first; one that cannot be loaded
    // is reported, not passed over for another.
    auto viewer = run_copied_viewer("not a module\n");
    EXPECT_EQ(viewer.status, 0) << viewer.output;
    EXPECT_NE(viewer.output.find("korvane: cannot load the window backend"), std::string::npos) << viewer.output;
    EXPECT_NE(viewer.output.find(ui::kWindowBackendModuleName), std::string::npos) << viewer.output;
    // The script still drove the viewer, on its plain forms.
    EXPECT_NE(viewer.log.find("MainForm kind=form"), std::string::npos) << viewer.log;
}

} // namespace
