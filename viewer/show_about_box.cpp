/*
 * Shows the About box and returns only once it is done.
 */
#include "viewer/show_about_box.h"

#include "ui/application.h"
#include "viewer/forms/about_box.h"
#include "viewer/viewer_state.h"

#include <memory>

namespace viewer {

void show_about_box(ViewerState const& state)
{
    auto box = std::make_unique<AboutBox>();
    box->show();
    hide_main_window(state);
    // The condition refers to the local box, which therefore must not be reset before the wait
    // ends.
    ui::wait_until([&box] { return box->done(); });
    show_main_window(state);
    box.reset();
}

} // namespace viewer
