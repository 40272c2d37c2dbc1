#include "platform/host_setup.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The Exec line of a desktop entry as a desktop reads it: the key file's
// string, then its arguments.
std::vector<std::string> exec_arguments(fs::path const& entry)
{
    GKeyFile* file = g_key_file_new();
    std::vector<std::string> arguments;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gchar** argv = nullptr;
        if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            for (gchar** arg = argv; *arg; ++arg)
                arguments.emplace_back(*arg);
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return arguments;
}

TEST(DesktopEntries, EveryCharacterOfAPathComesBackAsWritten)
{
    auto scratch = fs::temp_directory_path() / ("korvane-entries-" + std::to_string(getpid()));
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    for (std::string odd : { "plain", "with space", "quote\"and$dollar`tick", "back\\slash", "semi;colon", "new\nline" }) {
        SCOPED_TRACE(odd);
        auto prefix = scratch / ("machine " + odd);
        auto tool = scratch / ("bin " + odd) / "korvane-machine";
        ASSERT_TRUE(platform::write_host_autostart_entry(prefix, tool).ok());
        EXPECT_EQ(exec_arguments(platform::host_autostart_entry_path(prefix)),
                  (std::vector<std::string> { "env", "KORVANE_PREFIX=" + prefix.string(), tool.string(), "logon" }));
        ASSERT_TRUE(platform::write_host_menu_entry(prefix, tool, "C:\\ORNEX\\ORNEX.exe").ok());
        EXPECT_EQ(exec_arguments(platform::host_menu_entry_path(prefix)),
                  (std::vector<std::string> { "env", "KORVANE_PREFIX=" + prefix.string(), tool.string(), "run",
                                              "C:/ORNEX/ORNEX.exe" }));
    }
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
