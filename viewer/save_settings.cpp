/*
 * Writes the viewer's settings under the data files lock; save_settings wraps write_settings_file
 * and turns its error into a message box.
 */
#include "viewer/save_settings.h"

#include "common/data_files_lock.h"
#include "common/settings.h"
#include "ui/application.h"
#include "viewer/viewer_state.h"

namespace viewer {

korvane::Result<void> write_settings_file(ViewerState& state)
{
    // Kept in a local until the function returns, so the write below happens under it.
    auto lock = common::DataFilesLock::take(state.install_lock);
    if (!lock)
        return lock.error();
    return common::write_settings(state.install_folder, state.settings);
}

bool save_settings(ViewerState& state)
{
    auto written = write_settings_file(state);
    if (written)
        return true;
    ui::message_box("Unable to save settings. " + written.error().description + ".", ui::Buttons::Ok,
        ui::Icon::Critical, "Problem.");
    return false;
}

} // namespace viewer
