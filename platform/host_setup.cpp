/*
 * Sets up the host side of a machine: its folders, files copied into it, and desktop entries in
 * the user's session. Paths inside the machine arrive as Windows paths and go through resolve(),
 * while prefixes and tools are host paths. New content is written to a temporary file beside its
 * target and then renamed over it. Both desktop entries take their name from the prefix, so
 * writing and removing find the same file without any stored record.
 */
#include "platform/host_setup.h"

#include "platform/errors.h"
#include "platform/windows_path.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <glib.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Call it directly after the failed system call, before anything else can change errno. An errno
// of 0 becomes EIO, so the error still carries a failure number.
korvane::Error host_error(std::string const& path)
{
    return error_from_errno(errno ? errno : EIO, path);
}

// A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_CONFIG_HOME,
// ".config" gives /home/u/.config.
fs::path xdg_folder(char const* variable, char const* fallback_below_home)
{
    if (char const* value = std::getenv(variable); value && *value)
        return value;
    char const* home = std::getenv("HOME");
    return fs::path(home ? home : "/tmp") / fallback_below_home;
}

// A short name that tells one machine's entries from another's.
std::string entry_stem(fs::path const& prefix)
{
    // The canonical path is hashed, so a prefix reached through a symlink or ".." gives the same
    // name. The low 32 bits are kept: a hash of 0x1234abcd5678ef01 gives "korvane-5678ef01".
    auto hash = std::hash<std::string> {}(fs::weakly_canonical(prefix).string());
    std::ostringstream out;
    out << "korvane-" << std::hex << (hash & 0xffffffffu);
    return out.str();
}

// Quotes an argument of a desktop entry's Exec line: inside the quotes ", `,
// $ and \ take a backslash. The key file's own escaping (GKeyFile) then
// doubles every backslash of the value.
std::string exec_quoted(std::string const& argument)
{
    std::string out = "\"";
    for (char c : argument) {
        // For example, a$b becomes "a\$b" here, and GKeyFile then writes it as "a\\$b".
        if (c == '\\' || c == '"' || c == '`' || c == '$')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A desktop entry's keys, in order, written through GKeyFile so that every
// value is escaped by the desktop-entry rules.
using EntryKeys = std::vector<std::pair<char const*, std::string>>;

std::string desktop_entry_text(EntryKeys const& keys)
{
    constexpr char const* kGroup = "Desktop Entry";
    GKeyFile* file = g_key_file_new();
    for (auto const& [key, value] : keys)
        g_key_file_set_string(file, kGroup, key, value.c_str());
    gsize length = 0;
    gchar* data = g_key_file_to_data(file, &length, nullptr);
    // The text is copied before g_free releases GLib's buffer.
    std::string text(data ? data : "", data ? length : 0);
    g_free(data);
    g_key_file_free(file);
    return text;
}

// Replaces the file by rename, so a desktop reading the folder sees the old entry or the complete
// new one, not half of one.
korvane::Result<void> write_text_file(fs::path const& path, std::string const& text)
{
    std::error_code error;
    // The error is not looked at here: without the folder, opening the temporary file fails and is
    // reported below.
    fs::create_directories(path.parent_path(), error);
    auto temporary = path;
    temporary += ".new";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out write errors, such as a full disk, that buffering would hide. A
        // failed open ends here too.
        if (!out.flush())
            return make_error(kPathFileAccessError, temporary.string());
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return host_error(path.string());
    return {};
}

} // namespace

bool host_file_exists(fs::path const& host_path)
{
    struct stat status { };
    // stat follows symlinks, so a link to a regular file counts, while a folder or a dangling link
    // does not.
    return ::stat(host_path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

korvane::Result<void> prepare_machine(fs::path const& prefix)
{
    std::error_code error;
    fs::create_directories(prefix, error);
    if (error)
        return make_error(kPathNotFound, prefix.string());
    // An existing c: entry may place drive C elsewhere, so drive_c is made only without one. A
    // link whose target is missing counts as absent.
    if (!fs::exists(prefix / "dosdevices" / "c:", error)) {
        fs::create_directories(prefix / "drive_c", error);
        if (error)
            return make_error(kPathNotFound, (prefix / "drive_c").string());
    }
    return {};
}

korvane::Result<void> install_host_file(fs::path const& host_source, std::string_view windows_destination)
{
    auto target = resolve(windows_destination);
    if (!target)
        return target.error();
    struct stat source_status { };
    if (::stat(host_source.c_str(), &source_status) != 0)
        return make_error(kFileNotFound, host_source.string());
    // The copy lies in the target's own folder because rename cannot cross file systems.
    auto temporary = target->path;
    temporary += ".korvane-new";
    std::error_code error;
    fs::copy_file(host_source, temporary, fs::copy_options::overwrite_existing, error);
    if (error)
        return make_error(error.value() == ENOSPC ? kDiskFull : kPathFileAccessError, target->path.string());
    // Only the owner's execute bit carries over: a 0755 source gives 0700, a 0644 source 0600.
    mode_t mode = (source_status.st_mode & S_IXUSR) ? 0700 : 0600;
    ::chmod(temporary.c_str(), mode);
    if (::rename(temporary.c_str(), target->path.c_str()) != 0) {
        // The error is built before unlink, which could overwrite errno.
        auto failure = host_error(target->path.string());
        ::unlink(temporary.c_str());
        return failure;
    }
    return {};
}

korvane::Result<void> restrict_to_owner(std::string_view windows_path)
{
    auto target = resolve(windows_path);
    if (!target)
        return target.error();
    struct stat status { };
    if (::lstat(target->path.c_str(), &status) != 0)
        return make_error(kFileNotFound, std::string(windows_path));
    // Folders need the execute bit to be entered, so they get 0700 like programs. A file with 0644
    // becomes 0600.
    mode_t mode = S_ISDIR(status.st_mode) || (status.st_mode & S_IXUSR) ? 0700 : 0600;
    if (::chmod(target->path.c_str(), mode) != 0)
        return host_error(std::string(windows_path));
    return {};
}

fs::path host_autostart_entry_path(fs::path const& prefix)
{
    return xdg_folder("XDG_CONFIG_HOME", ".config") / "autostart" / (entry_stem(prefix) + ".desktop");
}

fs::path host_menu_entry_path(fs::path const& prefix)
{
    return xdg_folder("XDG_DATA_HOME", ".local/share") / "applications" / (entry_stem(prefix) + ".desktop");
}

// Builds an Exec line such as env "KORVANE_PREFIX=/home/u/m" "/opt/tool" logon. The arguments go
// in as they are, so the caller must quote them where needed. Paths are made absolute because the
// desktop starts the command from a working directory of its own.
static std::string env_exec(fs::path const& prefix, fs::path const& tool, std::string const& arguments)
{
    return "env " + exec_quoted("KORVANE_PREFIX=" + fs::absolute(prefix).string()) + " "
        + exec_quoted(fs::absolute(tool).string()) + " " + arguments;
}

korvane::Result<void> write_host_autostart_entry(fs::path const& prefix, fs::path const& tool)
{
    // TryExec takes the bare path, without the quoting of Exec, because it names a file and is not
    // a command line.
    auto text = desktop_entry_text({ { "Type", "Application" }, { "Name", "Korvane Recorder" },
        { "Comment", "Records the changes made to the disks since the last log-in" },
        { "TryExec", fs::absolute(tool).string() }, { "Exec", env_exec(prefix, tool, "logon") },
        { "X-GNOME-Autostart-enabled", "true" }, { "NoDisplay", "true" } });
    return write_text_file(host_autostart_entry_path(prefix), text);
}

korvane::Result<void> write_host_menu_entry(
    fs::path const& prefix, fs::path const& tool, std::string_view shortcut_target, std::string const& icon)
{
    // Forward slashes keep the Windows path free of the escapes a desktop entry needs for backslashes.
    std::string target(shortcut_target);
    for (char& c : target)
        if (c == '\\')
            c = '/';
    EntryKeys keys { { "Type", "Application" }, { "Name", "Korvane" }, { "Comment", "See what changed on your disks" },
        { "Categories", "System;Monitor;" }, { "TryExec", fs::absolute(tool).string() },
        { "Exec", env_exec(prefix, tool, "run " + exec_quoted(target)) }, { "Terminal", "false" } };
    // An empty icon leaves the key out instead of writing an empty value.
    if (!icon.empty())
        keys.push_back({ "Icon", icon });
    auto text = desktop_entry_text(keys);
    return write_text_file(host_menu_entry_path(prefix), text);
}

void remove_host_menu_entry(fs::path const& prefix)
{
    std::error_code ignored;
    // A missing entry is no error for fs::remove, and other failures are dropped, so removal can
    // be repeated.
    fs::remove(host_menu_entry_path(prefix), ignored);
}

void remove_host_autostart_entry(fs::path const& prefix)
{
    std::error_code ignored;
    fs::remove(host_autostart_entry_path(prefix), ignored);
}

} // namespace platform
