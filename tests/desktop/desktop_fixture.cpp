/*
 * Runs one script twice, headless and through Qt, and hands back both results for comparison, with
 * helpers for the picture folder, the environment and the colour count.
 */
#include "tests/desktop/desktop_fixture.h"

#include <set>
#include <system_error>

namespace desktop_testing {

namespace fs = std::filesystem;

fs::path shots_folder(std::string const& name)
{
    auto folder = fs::path(KORVANE_BIN_DIR).parent_path() / "desktop-shots" / name;
    std::error_code ignored;
    // Pictures of an earlier run must not pass for new ones; a folder that does not exist yet is
    // no error.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
    return folder;
}

std::map<std::string, std::string> windows_env(fs::path const& shots)
{
    std::map<std::string, std::string> env { { "KORVANE_UI", "qt" },
        { "QT_QPA_PLATFORM", testing_support::qt_platform() }, { "LSAN_OPTIONS", testing_support::qt_leak_options() } };
    if (!shots.empty())
        env["KORVANE_UI_SHOTS"] = shots.string();
    return env;
}

TwoRuns run_both(std::string const& program, Lines const& script,
    std::function<void(testing_support::MachineFixture&)> const& prepare, fs::path const& shots)
{
    TwoRuns runs;
    {
        // Each run has a machine of its own, gone before the next begins, so files changed
        // headless cannot reach the windows run.
        testing_support::MachineFixture machine;
        prepare(machine);
        runs.headless = machine.run(program, script, { { "KORVANE_UI", "script" } });
    }
    {
        testing_support::MachineFixture machine;
        prepare(machine);
        runs.windows = machine.run(program, script, windows_env(shots));
    }
    return runs;
}

int colour_count(QImage const& image, int enough)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // With enough at 3, the scan ends at the third distinct colour.
            colours.insert(image.pixel(x, y));
            if (static_cast<int>(colours.size()) >= enough)
                return enough;
        }
    return static_cast<int>(colours.size());
}

} // namespace desktop_testing
