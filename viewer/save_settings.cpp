#include "viewer/save_settings.h"

#include "common/settings.h"
#include "ui/application.h"
#include "viewer/viewer_state.h"

namespace viewer {

bool save_settings(ViewerState const& state)
{
    auto written = common::write_settings(state.install_folder, state.settings);
    if (written)
        return true;
    ui::message_box("Unable to save settings. " + written.error().description + ".", ui::Buttons::Ok,
                    ui::Icon::Critical, "Problem.");
    return false;
}

} // namespace viewer
