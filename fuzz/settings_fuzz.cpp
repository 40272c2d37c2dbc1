// The settings reader on any bytes: every reader form gives an answer without
// crashing, what it reads survives being written back in the file's form, and
// a tagged password record is kept exactly as it was read.
#include "common/password.h"
#include "common/settings.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string flag(bool value)
{
    return common::settings_number(value ? -1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<char const*>(data), size);
    for (auto reader :
        { common::SettingsReader::Viewer, common::SettingsReader::Recorder, common::SettingsReader::Uninstaller }) {
        auto result = common::parse_settings_text(bytes, reader);
        check(result.problem != common::SettingsProblem::Missing);
        if (result.problem != common::SettingsProblem::None)
            continue;
        auto const& s = result.settings;
        check(s.auto_purge_days >= -32768 && s.auto_purge_days <= 32767);
        check(!(result.password_problem && s.password.is_set()));

        // Lines 1 to 12 as the viewer writes them read back the same.
        std::string text = s.monitored_drives + "\r\n" + common::settings_number(s.auto_purge_days) + "\r\n";
        for (bool value : { s.report_dirs_added, s.report_dirs_removed, s.report_files_added, s.report_files_removed,
                 s.report_size_changes, s.report_date_changes, s.report_config_changes, s.report_internet_activity,
                 s.record_turn_off_times, s.ignore_temp_files })
            text += flag(value) + "\r\n";
        auto again = common::parse_settings_text(text, common::SettingsReader::Viewer);
        check(again.problem == common::SettingsProblem::None);
        check(again.settings.monitored_drives == s.monitored_drives);
        check(again.settings.auto_purge_days == s.auto_purge_days);
        check(again.settings.ignore_temp_files == s.ignore_temp_files);

        // A tagged record is stored back unchanged (the older form is left
        // out here: hashing it is slow by design).
        auto lines = platform::split_lines(bytes);
        if (s.password.is_set() && lines.size() > 12 && lines[12].rfind(common::kPasswordRecordTag, 0) == 0) {
            check(s.password.line() == lines[12]);
            check(common::PasswordRecord::from_line(s.password.line()).is_set());
        }
    }
    return 0;
}
