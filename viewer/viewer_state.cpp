/*
 * Works only on the caller's ViewerState, where a null pointer means no main window to hide or
 * show, or no progress window loaded.
 */
#include "viewer/viewer_state.h"

#include "common/window_tools.h"

#include <memory>

namespace viewer {

void hide_main_window(ViewerState const& state)
{
    if (auto* main = state.main_window)
        main->hide();
}

void show_main_window(ViewerState const& state)
{
    // Repainting is the backend's business once the form is shown again.
    if (auto* main = state.main_window)
        main->show();
}

common::WaitForm& load_wait_form(ViewerState& state)
{
    // A repeated call returns the same form without centring it again.
    if (!state.wait_form) {
        state.wait_form = std::make_unique<common::WaitForm>(24);
        common::centre_window(*state.wait_form);
    }
    return *state.wait_form;
}

void unload_wait_form(ViewerState& state)
{
    // Destroys the form, so references obtained from load_wait_form() dangle afterwards; harmless
    // when already null.
    state.wait_form.reset();
}

bool wait_form_loaded(ViewerState const& state)
{
    return state.wait_form != nullptr;
}

} // namespace viewer
