#pragma once
// The programs on real windows: runs of one script under script: and under
// qt (Qt's offscreen platform, pictures of each dumped window saved in the
// build tree), and the reading of those pictures.

#include "tests/support/machine_fixture.h"

#include <QImage>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace desktop_testing {

using Lines = std::vector<std::string>;

// Where a test's pictures go: build tree, desktop-shots/NAME/.
std::filesystem::path shots_folder(std::string const& name);

// The script run on a fresh machine (made ready by `prepare`) headless and
// then on real windows, each dump saving a picture into `shots`.
struct TwoRuns {
    testing_support::ProgramRun headless;
    testing_support::ProgramRun windows;
};
TwoRuns run_both(std::string const& program, Lines const& script,
    std::function<void(testing_support::MachineFixture&)> const& prepare, std::filesystem::path const& shots);

// The environment of a program run on real windows through a script.
std::map<std::string, std::string> windows_env(std::filesystem::path const& shots = {});

// How many colours a picture holds (at most `enough`).
int colour_count(QImage const& image, int enough = 3);

} // namespace desktop_testing
