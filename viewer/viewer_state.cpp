#include "viewer/viewer_state.h"

#include "common/window_tools.h"

#include <memory>

namespace viewer {

namespace {

// Held through a pointer that is never freed at exit: the program may end from
// inside an event handler, and a form must not be unloaded behind the back
// of the toolkit while it shuts down.
std::unique_ptr<common::WaitForm>& wait_form_slot()
{
    static auto* slot = new std::unique_ptr<common::WaitForm>;
    return *slot;
}

} // namespace

ViewerState& viewer_state()
{
    static auto* state = new ViewerState;
    return *state;
}

void hide_main_window()
{
    if (auto* main = viewer_state().main_window)
        main->hide();
}

void show_main_window()
{
    // Repainting is the backend's business once the form is shown again.
    if (auto* main = viewer_state().main_window)
        main->show();
}

common::WaitForm& load_wait_form()
{
    auto& slot = wait_form_slot();
    if (!slot) {
        slot = std::make_unique<common::WaitForm>(24);
        common::centre_window(*slot);
    }
    return *slot;
}

void unload_wait_form()
{
    wait_form_slot().reset();
}

bool wait_form_loaded()
{
    return wait_form_slot() != nullptr;
}

} // namespace viewer
