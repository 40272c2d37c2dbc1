#pragma once
// Help > About.

namespace viewer {

struct ViewerState;

// Shows the About box with the main window hidden until its Ok.
void show_about_box(ViewerState const&);

} // namespace viewer
