// Options > Set Report Items: what the recorder records and reports, and
// which drives it monitors.

#include "common/dialog_wait.h"
#include "common/direct_search_form.h"
#include "common/file_tests.h"
#include "common/program_files.h"
#include "common/window_tools.h"
#include "viewer/forms/report_items_form.h"
#include "viewer/menu_dialogs.h"
#include "viewer/save_settings.h"
#include "viewer/show_help_section.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

void run_report_items(ViewerState& state)
{
    bool const settings_exist = common::file_exists(std::string_view(state.path_of(common::kSettingsFileName)));

    // The drive list is the hidden window's, as loaded at start; a caller
    // without that window (a test) gets a fresh one for the while.
    std::unique_ptr<common::DirectSearchForm> own_search_form;
    auto* search_form = state.direct_search_form;
    if (!search_form) {
        own_search_form = std::make_unique<common::DirectSearchForm>();
        search_form = own_search_form.get();
    }

    auto form = std::make_unique<ReportItemsForm>();
    form->help = help_hooks(state.install_folder);
    form->add_drive_boxes(search_form->drives().drives(), state.settings.monitored_drives, settings_exist);
    if (settings_exist)
        form->show_settings(state.settings);
    common::centre_window(*form);
    hide_main_window(state);
    form->show();
    if (form->wait_for_dialog() == common::DialogEnd::Cancelled) {
        show_main_window(state);
        return;
    }
    form->take_choices(state.settings);
    form.reset();
    save_settings(state);
    show_main_window(state);
}

} // namespace viewer
