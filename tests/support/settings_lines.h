#pragma once
// The lines of C:\ORNEX\ORNEX.ini as a test wants them: a fresh install's
// settings (drive C, no purge, every report item on, turn-off times on,
// temporary files ignored, no password), with what the test changes.

#include <string>
#include <vector>

namespace testing_support {

struct SettingsLines {
    std::string drives = "c";
    int auto_purge_days = 0;
    bool record_turn_off_times = true;
    bool ignore_temporary_files = true;
    std::string password_line;
    bool conceal_password = false;

    std::vector<std::string> lines() const
    {
        auto flag = [](bool on) { return std::string(on ? "-1 " : " 0 "); };
        std::vector<std::string> out { drives, " " + std::to_string(auto_purge_days) + " " };
        for (int item = 0; item < 8; ++item)
            out.push_back(flag(true)); // the eight report items
        out.push_back(flag(record_turn_off_times));
        out.push_back(flag(ignore_temporary_files));
        out.push_back(password_line);
        out.push_back(flag(conceal_password));
        return out;
    }
};

// Drive C, every report item on, temporary files not ignored, turn-off times
// off: the recorder ends after its work.
inline SettingsLines ending_recorder_settings()
{
    SettingsLines settings;
    settings.drives = "C";
    settings.record_turn_off_times = false;
    settings.ignore_temporary_files = false;
    return settings;
}

// A fresh install's settings with turn-off times off: the recorder ends after its work.
inline std::vector<std::string> settings_without_turn_off_times()
{
    SettingsLines settings;
    settings.record_turn_off_times = false;
    return settings.lines();
}

} // namespace testing_support
