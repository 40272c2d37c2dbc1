// Options > Set AutoPurge: the age in days beyond which the recorder purges runs.

#include "common/dialog_wait.h"
#include "ui/application.h"
#include "viewer/forms/auto_purge_form.h"
#include "viewer/menu_dialogs.h"
#include "viewer/save_settings.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

void run_auto_purge_setting(ViewerState& state)
{
    if (state.main_window)
        state.main_window->set_enabled(false);
    auto form = std::make_unique<AutoPurgeForm>(state.settings.auto_purge_days);
    form->help = help_hooks(state.install_folder);
    form->show();

    for (;;) {
        if (form->wait_for_dialog() == common::DialogEnd::Cancelled)
            break;
        if (form->purge_box().value() != 0) {
            auto days = purge_days_from_text(form->days_box().text());
            if (!days) {
                // The dialog stays open with the text as typed.
                ui::message_box("Number of days old for records to purge is invalid value. Please reenter.",
                    ui::Buttons::Ok, ui::Icon::Critical, "Error");
                // The user types the number again: the keys go to the days box.
                form->days_box().set_focus();
                continue;
            }
            state.settings.auto_purge_days = *days;
        } else {
            state.settings.auto_purge_days = 0;
        }
        save_settings(state);
        break;
    }

    if (state.main_window)
        state.main_window->set_enabled(true);
    form.reset();
}

} // namespace viewer
