/*
 * Feeds load_module four paths it cannot load and checks the error number, the path as given and a
 * description that is not empty.
 */
#include "platform/loadable_module.h"

#include "platform/errors.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(LoadableModule, WhatCannotBeLoadedIsAnErrorThatSaysWhy)
{
    auto folder = fs::temp_directory_path() / ("korvane-module-" + std::to_string(getpid()));
    fs::create_directories(folder / "a-folder.so");
    std::ofstream(folder / "text.so") << "not a module\n";
    struct Case {
        fs::path file;
        int number;
    };
    // A folder counts as a file not found, although it exists; a file that exists but holds plain
    // text is an access error instead.
    for (auto const& c : { Case { folder / "missing.so", platform::kFileNotFound },
             Case { "relative.so", platform::kFileNotFound }, Case { folder / "a-folder.so", platform::kFileNotFound },
             Case { folder / "text.so", platform::kPathFileAccessError } }) {
        SCOPED_TRACE(c.file.string());
        auto loaded = platform::load_module(c.file);
        // Stops here on a success, since the lines below read the error.
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().number, c.number);
        EXPECT_EQ(loaded.error().path, c.file.string());
        EXPECT_FALSE(loaded.error().description.empty());
    }
    fs::remove_all(folder);
}

} // namespace
