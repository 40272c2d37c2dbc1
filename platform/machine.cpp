#include "platform/machine.h"

#include "platform/text.h"
#include "platform/windows_api.h"
#include "platform/windows_path.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <glib.h>
#include <iterator>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A comment starts a line with ';' or '#', or follows a value after a blank,
// so that "windows = C:\WINDOWS   ; note" reads "C:\WINDOWS".
std::string_view strip_comment(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((line[i] == ';' || line[i] == '#') && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

std::optional<bool> parse_flag(std::string_view value)
{
    auto v = to_lower_ascii(value);
    if (v == "yes" || v == "true" || v == "on" || v == "1")
        return true;
    if (v == "no" || v == "false" || v == "off" || v == "0")
        return false;
    return std::nullopt;
}

std::optional<DriveType> parse_type(std::string_view value)
{
    auto v = to_lower_ascii(value);
    if (v == "fixed")
        return DriveType::Fixed;
    if (v == "removable")
        return DriveType::Removable;
    if (v == "cdrom" || v == "cd-rom")
        return DriveType::CdRom;
    if (v == "remote")
        return DriveType::Remote;
    if (v == "ramdisk")
        return DriveType::RamDisk;
    return std::nullopt;
}

bool has_control_character(std::string_view text)
{
    return std::any_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The Windows directory must name a folder of a drive ("C:\WINDOWS"); anything
// else keeps the default.
std::optional<std::string> parse_windows_directory(std::string_view value)
{
    if (value.size() < 2 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0])))
        return std::nullopt;
    if (has_control_character(value))
        return std::nullopt;
    std::string out(value);
    while (out.size() > 2 && (out.back() == '\\' || out.back() == '/'))
        out.pop_back();
    return out;
}

// A machine's name is a word or a few, not a text.
constexpr std::size_t kNameLimit = 255;

// The section that names nothing, for the lines outside every known section.
constexpr std::string_view kNoSection = "[ none ]";

struct DriveSettings {
    std::optional<DriveType> type;
    std::optional<bool> read_only;
    std::optional<std::string> label;
};

struct IniSettings {
    std::optional<std::string> windows;
    std::optional<std::string> printer;
    std::optional<std::string> name;
    std::optional<JournalRecords> journal_records;
    DriveSettings drives[26];
};

// One line of machine.ini as GKeyFile is to read it. The file's own rules are
// looser than the key-file format's: a comment line may start with ';', and a
// line that is neither a section, a key nor a comment is left out (it is
// kept as an empty comment, so line numbers stay), instead of making the
// whole file unreadable. A broken section header ("[machine") ends the
// section before it, as a section that names nothing.
std::string key_file_line(std::string_view raw)
{
    auto line = trim(raw);
    if (line.empty())
        return {};
    if (line.front() == '#' || line.front() == ';')
        return "#";
    // Names that are not UTF-8 would make GKeyFile refuse the whole file.
    auto is_utf8
        = [](std::string_view part) { return g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr); };
    if (line.front() == '[') {
        bool whole = line.back() == ']' && line.find_first_of("[]", 1) == line.size() - 1 && is_utf8(line);
        return whole ? std::string(line) : std::string(kNoSection);
    }
    auto equals = line.find('=');
    if (equals == std::string_view::npos || trim(line.substr(0, equals)).empty()
        || line.substr(0, equals).find_first_of("[]") != std::string_view::npos || !is_utf8(line.substr(0, equals)))
        return "#";
    return std::string(line);
}

// The text GKeyFile reads: lines split at CR LF, LF or a lone CR, each made a
// line of the key-file format, under a first section that names nothing (keys
// before any section are read past).
std::string as_key_file_text(std::string_view text)
{
    std::string out(kNoSection);
    out += '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        out += key_file_line(text.substr(start, end - start));
        out += '\n';
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return out;
}

// What a drive section's name says: "drive d" (either case, blanks around
// the letter) gives 0 for a, ... 25 for z; anything else is no drive section.
std::optional<int> drive_section_index(std::string_view group)
{
    auto name = to_lower_ascii(trim(group));
    if (name.size() <= 5 || name.compare(0, 5, "drive") != 0 || (name[5] != ' ' && name[5] != '\t'))
        return std::nullopt;
    auto letter = trim(std::string_view(name).substr(5));
    if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z')
        return std::nullopt;
    return letter[0] - 'a';
}

void read_machine_key(IniSettings& settings, std::string_view key, std::string_view value)
{
    if (key == "windows") {
        if (auto dir = parse_windows_directory(value))
            settings.windows = *dir;
    } else if (key == "printer") {
        auto lower = to_lower_ascii(value);
        if (lower == "default" || lower == "none")
            settings.printer = lower;
        else if (lower.rfind("file:", 0) == 0 && value.size() > 5 && !has_control_character(value))
            settings.printer = "file:" + std::string(value.substr(5));
    } else if (key == "name") {
        // The name stands in every journal entry and fleet report line.
        if (!value.empty() && value.size() <= kNameLimit && !has_control_character(value))
            settings.name = std::string(value);
    }
}

void read_journal_key(IniSettings& settings, std::string_view key, std::string_view value)
{
    if (key != "records")
        return;
    auto v = to_lower_ascii(value);
    if (v == "all")
        settings.journal_records = JournalRecords::All;
    else if (v == "runs")
        settings.journal_records = JournalRecords::Runs;
    else if (v == "none")
        settings.journal_records = JournalRecords::None;
}

void read_drive_key(DriveSettings& drive, std::string_view key, std::string_view value)
{
    if (key == "type") {
        if (auto type = parse_type(value))
            drive.type = *type;
    } else if (key == "readonly" || key == "read-only" || key == "read_only") {
        if (auto flag = parse_flag(value))
            drive.read_only = *flag;
    } else if (key == "label") {
        std::string label;
        for (char c : value) {
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                label += c;
        }
        drive.label = label;
    }
}

// machine.ini through GLib's key-file reader. Section and key names match
// without regard to case; values are taken as written (a Windows path keeps
// its backslashes), up to a comment after a blank. A file the reader still
// refuses (names that are not UTF-8) leaves every default.
IniSettings parse_ini(std::string_view text)
{
    IniSettings settings;
    auto prepared = as_key_file_text(text);
    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_data(file, prepared.data(), prepared.size(), G_KEY_FILE_NONE, nullptr)) {
        g_key_file_free(file);
        return settings;
    }
    gchar** groups = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groups; group && *group; ++group) {
        auto section = to_lower_ascii(trim(*group));
        bool is_machine = section == "machine";
        bool is_journal = section == "journal";
        auto drive = drive_section_index(*group);
        if (!is_machine && !is_journal && !drive)
            continue;
        gchar** keys = g_key_file_get_keys(file, *group, nullptr, nullptr);
        for (gchar** key = keys; key && *key; ++key) {
            gchar* raw = g_key_file_get_value(file, *group, *key, nullptr);
            if (!raw)
                continue;
            auto name = to_lower_ascii(trim(*key));
            auto value = trim(strip_comment(raw));
            if (is_machine)
                read_machine_key(settings, name, value);
            else if (is_journal)
                read_journal_key(settings, name, value);
            else
                read_drive_key(settings.drives[*drive], name, value);
            g_free(raw);
        }
        g_strfreev(keys);
    }
    g_strfreev(groups);
    g_key_file_free(file);
    return settings;
}

fs::path drive_root_of(fs::path const& entry)
{
    std::error_code error;
    fs::path target = entry;
    if (fs::is_symlink(fs::symlink_status(entry, error))) {
        auto link = fs::read_symlink(entry, error);
        if (error)
            return {};
        target = link.is_absolute() ? link : entry.parent_path() / link;
    }
    auto canonical = fs::weakly_canonical(target, error);
    return error ? target.lexically_normal() : canonical;
}

std::vector<Drive> scan_drives(fs::path const& prefix)
{
    std::vector<Drive> drives;
    auto dosdevices = prefix / "dosdevices";
    std::error_code error;
    bool have_c = false;
    if (fs::is_directory(dosdevices, error)) {
        for (auto it = fs::directory_iterator(dosdevices, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            auto name = it->path().filename().string();
            if (name.size() != 2 || name[1] != ':')
                continue;
            char letter = fold_ascii(name[0]);
            if (letter < 'a' || letter > 'z')
                continue;
            std::error_code kind_error;
            auto status = fs::symlink_status(it->path(), kind_error);
            if (kind_error || !(fs::is_symlink(status) || fs::is_directory(status)))
                continue;
            if (std::any_of(drives.begin(), drives.end(), [&](Drive const& d) { return d.letter == letter; }))
                continue;
            auto root = drive_root_of(it->path());
            if (root.empty())
                continue;
            Drive drive;
            drive.letter = letter;
            drive.root = root;
            drives.push_back(drive);
            if (letter == 'c')
                have_c = true;
        }
    }
    if (!have_c) {
        Drive drive;
        drive.letter = 'c';
        drive.root = drive_root_of(prefix / "drive_c");
        drives.push_back(drive);
    }
    std::sort(drives.begin(), drives.end(), [](Drive const& a, Drive const& b) { return a.letter < b.letter; });
    return drives;
}

std::string read_text_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // machine.ini is a handful of lines; a huge file is not a settings file.
    std::string text;
    char buffer[4096];
    while (in && text.size() < (1u << 20)) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

std::string host_name()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

// The process's machine. Walk workers ask for it while the first use may
// still be loading it: the load runs under the lock, and a loaded machine is
// handed out through `ready` without one.
struct ProcessMachine {
    std::mutex loading;
    std::optional<Machine> machine;
    std::atomic<Machine const*> ready { nullptr };
};

// Never destroyed: a handler that runs while the program ends (a form that
// unloads, a close request) may still ask for the machine.
ProcessMachine& process_machine()
{
    static auto* current = new ProcessMachine;
    return *current;
}

} // namespace

fs::path Machine::default_prefix()
{
    if (char const* prefix = std::getenv("KORVANE_PREFIX"); prefix && *prefix)
        return fs::path(prefix);
    if (char const* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "korvane";
    std::string home;
    if (char const* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (passwd const* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        home = "/";
    }
    return fs::path(home) / ".local" / "share" / "korvane";
}

Machine Machine::load(fs::path prefix)
{
    auto text = read_text_file(prefix / "machine.ini");
    return from_ini_text(std::move(prefix), text);
}

Machine Machine::from_ini_text(fs::path prefix, std::string_view ini_text)
{
    Machine machine;
    std::error_code error;
    auto absolute = fs::absolute(prefix, error);
    machine.m_prefix = error ? prefix : absolute.lexically_normal();
    machine.m_drives = scan_drives(machine.m_prefix);
    auto settings = parse_ini(ini_text);
    if (settings.windows)
        machine.m_windows_directory = *settings.windows;
    if (settings.printer)
        machine.m_printer = *settings.printer;
    machine.m_name = settings.name ? *settings.name : host_name();
    if (settings.journal_records)
        machine.m_journal_records = *settings.journal_records;
    for (auto& drive : machine.m_drives) {
        auto const& configured = settings.drives[drive.letter - 'a'];
        if (configured.type) {
            drive.type = *configured.type;
            drive.type_configured = true;
        } else {
            drive.type = detect_drive_type(drive.root);
        }
        if (configured.read_only)
            drive.read_only = *configured.read_only;
        if (drive.type == DriveType::CdRom)
            drive.read_only = true;
        if (configured.label)
            drive.label = *configured.label;
    }
    return machine;
}

std::optional<Drive> Machine::drive(char letter) const
{
    char lower = fold_ascii(letter);
    for (auto const& drive : m_drives) {
        if (drive.letter == lower)
            return drive;
    }
    return std::nullopt;
}

Machine const& machine()
{
    auto& current = process_machine();
    if (auto const* loaded = current.ready.load(std::memory_order_acquire))
        return *loaded;
    std::lock_guard guard(current.loading);
    if (!current.machine)
        current.machine = Machine::load(Machine::default_prefix());
    current.ready.store(&*current.machine, std::memory_order_release);
    return *current.machine;
}

bool machine_is_made(Machine const& machine)
{
    std::error_code error;
    auto drive_c = machine.drive('c');
    return fs::is_directory(machine.prefix(), error) && drive_c && fs::is_directory(drive_c->root, error);
}

std::string no_machine_text(Machine const& machine)
{
    return "there is no machine at " + machine.prefix().string()
        + " (make one with ORNSETUP, or set KORVANE_PREFIX to the folder of one)";
}

void set_machine(Machine replacement)
{
    auto& current = process_machine();
    {
        std::lock_guard guard(current.loading);
        current.ready.store(nullptr, std::memory_order_release);
        current.machine = std::move(replacement);
        current.ready.store(&*current.machine, std::memory_order_release);
    }
    reset_current_folder();
}

void unload_machine()
{
    auto& current = process_machine();
    std::lock_guard guard(current.loading);
    current.ready.store(nullptr, std::memory_order_release);
    current.machine.reset();
}

} // namespace platform
