#pragma once
// The settings file ORNEX.ini in the install folder: 12 or 14 positional lines.

#include "base/result.h"
#include "common/password.h"

#include <string>
#include <string_view>

namespace common {

struct Settings {
    std::string monitored_drives; // one letter per drive, "" = none
    int auto_purge_days = 0;      // 0 = no automatic purge
    bool report_dirs_added = false;
    bool report_dirs_removed = false;
    bool report_files_added = false;
    bool report_files_removed = false;
    bool report_size_changes = false;
    bool report_date_changes = false;
    bool report_config_changes = false;
    bool report_internet_activity = false;
    bool record_turn_off_times = false;
    bool ignore_temp_files = false;
    PasswordRecord password; // empty = no password
    bool conceal_password = false;
};

// What the programs say when the settings cannot be used.
inline constexpr char kSettingsMissingText[] = "Configuration file for Korvane is missing. Unable to monitor system.";
inline constexpr char kSettingsDamagedText[] = "Configuration file for Korvane is damaged. Unable to monitor system.";
inline constexpr char kPasswordProblemText[]
    = "There is a problem with the password. Password has been deleted. Please use another password.";

enum class SettingsReader { Viewer, Recorder, Uninstaller };

enum class SettingsProblem { None, Missing, Damaged };

struct SettingsReadResult {
    SettingsProblem problem = SettingsProblem::None;
    Settings settings;
    bool password_problem = false; // a scrambled password that could not be unscrambled (viewer)
};

// Reads ORNEX.ini from `install_folder` (ending in a backslash). A file with
// fewer than 12 lines, or lines 2 to 12 that are not numbers, is Damaged.
SettingsReadResult read_settings(std::string const& install_folder, SettingsReader);

// The reading rules of read_settings applied to the file's bytes. Numbers are
// decimal integers of 16 bits with an optional sign, blanks and tabs around
// them; anything else on lines 2 to 12 is Damaged (the uninstaller does not
// look at those lines). A flag is true when not 0. Line 14 that is missing or
// not such a number means not concealed. Lines after 14 are ignored.
SettingsReadResult parse_settings_text(std::string_view bytes, SettingsReader);

// Rewrites ORNEX.ini whole, 14 lines (viewer only). The lines go to a new
// file that then replaces the old one in one step, so a failed write leaves
// the old settings as they were.
[[nodiscard]] korvane::Result<void> write_settings(std::string const& install_folder, Settings const&);

// A number as a text file's print writes it: "-1 ", " 0 ", " 7 ".
std::string settings_number(int value);

} // namespace common
