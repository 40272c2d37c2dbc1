#pragma once
// What one recorder run holds for its whole life: the program's entry makes it
// and passes it to every step. The shutdown guard reaches the open files
// through it, to close them all when the user lets Windows end.

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/folder_lock.h"
#include "platform/text_file.h"
#include "survey/folder_walker.h"
#include "ui/form.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace recorder {

// What the shutdown guard (shutdown_guard.h) keeps between two close requests.
struct ShutdownGuardState {
    // The SafeNow window while it is loaded, and whether the guard showed
    // it (the run unloads it when the work is done).
    std::unique_ptr<ui::Form> safe_now_window;
    bool safe_now_shown = false;
    // The recorder closes its hidden window itself at the end of the work.
    bool closing_at_end = false;
    // A ReportFile existed when the work began.
    bool report_file_before_work = true;
};

struct RecorderState {
    // `clock` outlives the state.
    explicit RecorderState(platform::Clock const& clock)
        : m_clock(&clock)
    {
    }

    // The time the run's stamps, markers and error log read: the system's
    // clock in the program, a test's own in a test.
    platform::Clock const& clock() const { return *m_clock; }

    std::string install_folder; // ends in a backslash
    std::string windows_folder; // ends in a backslash
    common::Settings settings;
    bool debug = false; // "Debug.txt" exists
    ShutdownGuardState guard;

    // The install folder, open for the life of the program: every path in it
    // goes through this descriptor, and its lock is held while the run
    // writes the data files (the machine's lock, shared with the viewer and
    // the uninstaller).
    platform::FolderLock install_lock;

    // The files the run has open.
    std::optional<platform::TextReader> snapshot_in;
    std::optional<platform::TextWriter> report_out;
    std::optional<platform::TextWriter> snapshot_out;

    // Set when the guard closed the files because Windows may end now: the
    // interrupted work must not go on.
    bool abandoned = false;

    void close_all_files();
    std::string path_of(std::string_view file_name) const { return install_folder + std::string(file_name); }

private:
    platform::Clock const* m_clock;
};

} // namespace recorder
