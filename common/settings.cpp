#include "common/settings.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text_file.h"

#include <charconv>
#include <optional>
#include <vector>

namespace common {

namespace {

constexpr std::size_t kRequiredLines = 12;

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// A 16-bit decimal integer with an optional sign and blanks around it.
std::optional<int> parse_number(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 32768)
            return std::nullopt; // beyond 16 bits whatever follows
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return value;
}

SettingsReadResult damaged()
{
    SettingsReadResult result;
    result.problem = SettingsProblem::Damaged;
    return result;
}

std::string flag_number(bool flag)
{
    return settings_number(flag ? -1 : 0);
}

} // namespace

std::string settings_number(int value)
{
    // A sign place, the digits, one blank: as a text file's print writes a number.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    return (value < 0 ? "-" : " ") + digits + " ";
}

SettingsReadResult parse_settings_text(std::string_view bytes, SettingsReader reader)
{
    auto lines = platform::split_lines(bytes);
    if (lines.size() < kRequiredLines)
        return damaged();

    SettingsReadResult result;
    Settings& s = result.settings;

    if (reader != SettingsReader::Uninstaller) {
        int numbers[kRequiredLines - 1];
        for (std::size_t i = 1; i < kRequiredLines; ++i) {
            auto number = parse_number(lines[i]);
            if (!number)
                return damaged();
            numbers[i - 1] = *number;
        }
        s.monitored_drives = lines[0];
        s.auto_purge_days = numbers[0];
        bool* flags[] = { &s.report_dirs_added, &s.report_dirs_removed, &s.report_files_added, &s.report_files_removed,
            &s.report_size_changes, &s.report_date_changes, &s.report_config_changes, &s.report_internet_activity,
            &s.record_turn_off_times, &s.ignore_temp_files };
        for (std::size_t i = 0; i < std::size(flags); ++i)
            *flags[i] = numbers[i + 1] != 0;
    }

    if (lines.size() > kRequiredLines) {
        // The recorder never uses the password, so it leaves it alone.
        if (reader != SettingsReader::Recorder)
            s.password = PasswordRecord::from_line(lines[12], &result.password_problem);
        if (reader != SettingsReader::Uninstaller && lines.size() > kRequiredLines + 1) {
            auto conceal = parse_number(lines[13]);
            s.conceal_password = conceal && *conceal != 0;
        }
    }
    return result;
}

SettingsReadResult read_settings(std::string const& install_folder, SettingsReader reader)
{
    std::string path = install_folder + kSettingsFileName;
    SettingsReadResult missing;
    missing.problem = SettingsProblem::Missing;
    if (!file_exists(path))
        return missing;
    auto bytes = platform::read_whole_file(path);
    if (!bytes.ok()) {
        // Gone since the test: missing. Present but unreadable: of no use, as a damaged one.
        if (bytes.error().number == platform::kFileNotFound)
            return missing;
        return damaged();
    }
    return parse_settings_text(*bytes, reader);
}

// The order of a save: a work file "ORNEX.tmp" left by an interrupted save is
// removed; the lines go to a new "ORNEX.tmp", flushed to disk when closed;
// it is renamed over "ORNEX.ini" in one step, the folder flushed. A power cut
// before the rename leaves the old settings whole (and "ORNEX.tmp", which
// the viewer's next start removes); after it, the new settings are whole.
// The viewer holds the machine's lock for the whole save.
korvane::Result<void> write_settings(std::string const& install_folder, Settings const& settings)
{
    std::vector<std::string> lines;
    lines.reserve(14);
    lines.push_back(settings.monitored_drives);
    lines.push_back(settings_number(settings.auto_purge_days));
    for (bool flag : { settings.report_dirs_added, settings.report_dirs_removed, settings.report_files_added,
             settings.report_files_removed, settings.report_size_changes, settings.report_date_changes,
             settings.report_config_changes, settings.report_internet_activity, settings.record_turn_off_times,
             settings.ignore_temp_files })
        lines.push_back(flag_number(flag));
    lines.push_back(settings.password.line());
    lines.push_back(flag_number(settings.conceal_password));

    std::string work = install_folder + kSettingsWorkName;
    // A work file left by an interrupted save goes first, so the new one is
    // made afresh with the owner-only mode of new files.
    (void)platform::delete_file(work);
    auto writer = platform::TextWriter::open(work, platform::TextWriter::Mode::Create);
    if (!writer.ok())
        return writer.error();
    korvane::Result<void> written;
    for (auto const& line : lines) {
        written = writer->write_line(line);
        if (!written.ok())
            break;
    }
    auto closed = writer->close();
    if (written.ok() && !closed.ok())
        written = closed;
    if (!written.ok()) {
        (void)platform::delete_file(work);
        return written;
    }
    auto replaced = platform::rename_file(work, install_folder + kSettingsFileName);
    if (!replaced.ok()) {
        (void)platform::delete_file(work);
        return replaced;
    }
    return {};
}

} // namespace common
