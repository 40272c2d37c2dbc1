#pragma once
// Help > About.

namespace viewer {

// Shows the About box with the main window hidden until its Ok.
void show_about_box();

} // namespace viewer
