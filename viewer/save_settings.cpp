#include "viewer/save_settings.h"

#include "common/data_files_lock.h"
#include "common/settings.h"
#include "ui/application.h"
#include "viewer/viewer_state.h"

namespace viewer {

korvane::Result<void> write_settings_file()
{
    auto& state = viewer_state();
    auto lock = common::DataFilesLock::take(state.install_lock);
    if (!lock)
        return lock.error();
    return common::write_settings(state.install_folder, state.settings);
}

bool save_settings()
{
    auto written = write_settings_file();
    if (written)
        return true;
    ui::message_box("Unable to save settings. " + written.error().description + ".", ui::Buttons::Ok,
                    ui::Icon::Critical, "Problem.");
    return false;
}

} // namespace viewer
