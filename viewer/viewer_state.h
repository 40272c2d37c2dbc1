#pragma once
// What the viewer holds for its whole run: made by the program's entry and
// passed to every flow that needs it.

#include "base/result.h"
#include "common/direct_search_form.h"
#include "common/settings.h"
#include "common/wait_form.h"
#include "platform/clock.h"
#include "platform/folder_lock.h"
#include "ui/form.h"

#include <memory>
#include <string>

namespace viewer {

struct ViewerState {
    std::string install_folder; // ends in a backslash
    std::string windows_folder; // ends in a backslash
    common::Settings settings;
    // What the viewer is doing, in words, for the error trap's message.
    std::string current_activity;
    std::string snapshot_file_name = "snapshot.dat";
    ui::Form* main_window = nullptr; // MainForm, for the operations that hide and show it
    // The hidden window loaded at start (drive list, folder walk); never shown.
    common::DirectSearchForm* direct_search_form = nullptr;
    // Today's date for the busy markers: the clock the program's entry passed, or a test's own.
    platform::Clock const* clock = &platform::system_clock();
    // The progress window while it is loaded (see load_wait_form).
    std::unique_ptr<common::WaitForm> wait_form;

    // The install folder, open for the whole run (every path in it goes
    // through it); its lock is held while the viewer writes a data file.
    platform::FolderLock install_lock;

    std::string path_of(std::string_view file_name) const { return install_folder + std::string(file_name); }
};

// Operations hide the main window while their own windows are up.
void hide_main_window(ViewerState const&);
void show_main_window(ViewerState const&); // shows and repaints it

// The progress window of the viewer ("Working" in 24 points). load_wait_form()
// loads and centres it when it is not loaded yet and returns it (still hidden
// when newly loaded); unload_wait_form() unloads it when loaded. The error trap
// of the report buttons unloads it, so an operation that fails halfway never
// leaves it on the screen.
common::WaitForm& load_wait_form(ViewerState&);
void unload_wait_form(ViewerState&);
bool wait_form_loaded(ViewerState const&);

} // namespace viewer
