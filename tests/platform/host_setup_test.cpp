/*
 * Writes autostart and menu entries through the platform calls, then reads them back with GLib and
 * GIO, so that what was written is judged by a reader of its own. XDG_CONFIG_HOME and
 * XDG_DATA_HOME are pointed into a scratch folder before the first write, and both the writers and
 * the path calls then work there. One test compares the parsed arguments with the paths put in;
 * the other removes the program and looks at how the entries fare.
 */
#include "platform/host_setup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The Exec line of a desktop entry as a desktop reads it: the key file's
// string, then its arguments.
std::vector<std::string> exec_arguments(fs::path const& entry)
{
    // A file that cannot be loaded, a missing Exec key or a line that does not parse gives an
    // empty list, which then fails the comparison in the test.
    GKeyFile* file = g_key_file_new();
    std::vector<std::string> arguments;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gchar** argv = nullptr;
        // Two layers of quoting come off in turn: the key file's escapes above, the shell's quotes
        // here. Inside double quotes, one backslash of a path is four in the file: the key file
        // makes them two, the shell parser one.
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
    // The process id keeps test programs running side by side out of each other's folder.
    auto scratch = fs::temp_directory_path() / ("korvane-entries-" + std::to_string(getpid()));
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    // Space, quote, dollar, backtick and backslash mean something to the shell parser; backslash,
    // semicolon and newline mean something in a key file.
    for (std::string odd :
        { "plain", "with space", "quote\"and$dollar`tick", "back\\slash", "semi;colon", "new\nline" }) {
        SCOPED_TRACE(odd);
        auto prefix = scratch / ("machine " + odd);
        auto tool = scratch / ("bin " + odd) / "korvane-machine";
        ASSERT_TRUE(platform::write_host_autostart_entry(prefix, tool).ok());
        EXPECT_EQ(exec_arguments(platform::host_autostart_entry_path(prefix)),
            (std::vector<std::string> { "env", "KORVANE_PREFIX=" + prefix.string(), tool.string(), "logon" }));
        ASSERT_TRUE(platform::write_host_menu_entry(prefix, tool, "C:\\ORNEX\\ORNEX.exe").ok());
        // The program was given with backslashes and comes back with forward ones.
        EXPECT_EQ(exec_arguments(platform::host_menu_entry_path(prefix)),
            (std::vector<std::string> {
                "env", "KORVANE_PREFIX=" + prefix.string(), tool.string(), "run", "C:/ORNEX/ORNEX.exe" }));
    }
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

// Whether a desktop would show the entry: GIO, as desktops built on it do,
// takes no entry whose TryExec program is missing.
bool desktop_would_offer(fs::path const& entry)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (!info)
        return false;
    g_object_unref(info);
    return true;
}

// An empty string stands for an unreadable file as well as for a missing key.
std::string entry_key(fs::path const& entry, char const* key)
{
    GKeyFile* file = g_key_file_new();
    std::string value;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* text = g_key_file_get_string(file, "Desktop Entry", key, nullptr)) {
            value = text;
            g_free(text);
        }
    }
    g_key_file_free(file);
    return value;
}

TEST(DesktopEntries, AreHiddenOnceTheToolIsRemovedAndShowTheirIcon)
{
    auto scratch = fs::temp_directory_path() / ("korvane-removed-" + std::to_string(getpid()));
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    auto prefix = scratch / "machine";
    auto tool = scratch / "bin" / "korvane-machine";
    fs::create_directories(tool.parent_path());
    std::ofstream(tool) << "#!/bin/sh\n";
    // A TryExec program counts as present only when it can be executed, so the bare file is not
    // enough.
    fs::permissions(tool, fs::perms::owner_all);
    ASSERT_TRUE(platform::write_host_autostart_entry(prefix, tool).ok());
    ASSERT_TRUE(platform::write_host_menu_entry(prefix, tool, "C:\\ORNEX\\ORNEX.exe", "korvane").ok());
    auto const entries = { platform::host_autostart_entry_path(prefix), platform::host_menu_entry_path(prefix) };
    for (auto const& entry : entries) {
        SCOPED_TRACE(entry.string());
        EXPECT_EQ(entry_key(entry, "TryExec"), tool.string());
        EXPECT_TRUE(desktop_would_offer(entry));
    }
    EXPECT_EQ(entry_key(platform::host_menu_entry_path(prefix), "Icon"), "korvane");

    fs::remove(tool); // the package is removed; the entries in the home folder stay
    for (auto const& entry : entries) {
        SCOPED_TRACE(entry.string());
        // The file must still be there, or the refusal below would prove nothing about TryExec.
        EXPECT_TRUE(fs::exists(entry));
        EXPECT_FALSE(desktop_would_offer(entry)) << "a desktop still offers an entry that runs a missing program";
    }
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
