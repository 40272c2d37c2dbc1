/*
 * Turns the outcome of read_settings into a message box where one is due and a yes-or-no answer
 * for the caller.
 */
#include "common/explain_settings.h"

#include "ui/application.h"

namespace common {

bool read_settings_or_explain(std::string const& install_folder, SettingsReader reader, Settings& out)
{
    auto result = read_settings(install_folder, reader);
    switch (result.problem) {
    case SettingsProblem::Missing:
        ui::message_box(kSettingsMissingText, ui::Buttons::Ok, ui::Icon::Critical, "ATTENTION");
        return false;
    case SettingsProblem::Damaged:
        ui::message_box(kSettingsDamagedText, ui::Buttons::Ok, ui::Icon::Critical, "ATTENTION");
        return false;
    case SettingsProblem::None:
        break;
    }
    // Reached only without a problem, so after a false return `out` still holds what the caller
    // put there.
    out = std::move(result.settings);
    // The uninstaller's read can set password_problem too, but gets no message here; either way
    // the password is left empty and the result is true.
    if (reader == SettingsReader::Viewer && result.password_problem)
        ui::message_box(kPasswordProblemText, ui::Buttons::Ok, ui::Icon::None, "Warning");
    return true;
}

} // namespace common
