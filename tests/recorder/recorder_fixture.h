#pragma once
// A machine for the recorder's routines, run in-process: drive C with
// C:\WINDOWS\ and C:\ORNEX\, a fixed clock for the RunStamps, a window
// backend whose event pump can run a test's hook (the guard acting in the
// middle of the work), and a RecorderState filled as the run sequence fills
// it, with every report item on.

#include "recorder/recorder_state.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/machine_fixture.h"
#include "ui/application.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace recorder_tests {

using testing_support::FixedClock;

class PumpBackend final : public ui::Backend {
public:
    ui::Answer message_box(std::string_view, ui::Buttons, ui::Icon, std::string_view) override
    {
        return ui::Answer::Ok;
    }
    void pump(bool) override
    {
        ++pumps;
        if (on_pump)
            on_pump();
    }
    int pumps = 0;
    std::function<void()> on_pump;
};

inline common::Settings every_item_on()
{
    common::Settings s;
    s.monitored_drives = "C";
    s.report_dirs_added = s.report_dirs_removed = s.report_files_added = s.report_files_removed = true;
    s.report_size_changes = s.report_date_changes = s.report_config_changes = s.report_internet_activity = true;
    return s;
}

class RecorderFixture {
public:
    RecorderFixture()
    {
        auto backend_owner = std::make_unique<PumpBackend>();
        backend = backend_owner.get();
        ui::set_backend(std::move(backend_owner));
        fresh_state();
    }
    ~RecorderFixture() { ui::set_backend(nullptr); }

    // A new process's state with the current settings.
    recorder::RecorderState& fresh_state()
    {
        state = recorder::RecorderState(clock);
        state.install_folder = "C:\\ORNEX\\";
        state.windows_folder = "C:\\WINDOWS\\";
        state.settings = settings;
        return state;
    }

    void at(int hour, int minute = 0, int second = 0, int day = 27)
    {
        clock.time.day = day;
        clock.time.hour = hour;
        clock.time.minute = minute;
        clock.time.second = second;
    }

    std::string stamp() const { return platform::run_stamp(clock.time); }

    // A file on drive C with a fixed modification time (seconds since 1970).
    void write(std::string_view relative, std::string_view bytes, std::int64_t mtime = 985680000) const
    {
        machine.write(relative, bytes);
        set_mtime(relative, mtime);
    }
    void set_mtime(std::string_view relative, std::int64_t mtime) const
    {
        auto when
            = std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(mtime)));
        std::filesystem::last_write_time(machine.host(relative), when);
    }

    std::vector<std::string> lines(std::string_view relative) const
    {
        return testing_support::lines_of(machine.read(relative));
    }
    std::vector<std::string> snapshot() const { return lines("ORNEX/Snapshot.dat"); }
    std::vector<std::string> report() const { return lines("ORNEX/Report.dat"); }
    // The files in the install folder, sorted.
    std::vector<std::string> install_files() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(machine.host("ORNEX")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::MachineFixture machine;
    FixedClock clock;
    PumpBackend* backend = nullptr;
    common::Settings settings = every_item_on();
    recorder::RecorderState state { clock };
};

} // namespace recorder_tests
