#pragma once
// Reading the settings in a program that has windows: a problem is said in a
// message box before the program ends.

#include "common/settings.h"

#include <string>

namespace common {

// read_settings, and on a problem the message box the programs show:
// missing kSettingsMissingText, damaged kSettingsDamagedText, title
// "ATTENTION", critical icon. Returns false when the program must end.
// In the viewer a password problem shows its warning (kPasswordProblemText)
// and leaves no password.
bool read_settings_or_explain(std::string const& install_folder, SettingsReader, Settings& out);

} // namespace common
