#pragma once
// The main window's buttons and menu items, connected to the viewer's flows.

namespace viewer {

class MainForm;
struct ViewerState;

// The flows get `state`, which must outlive the window.
void connect_main_window(MainForm&, ViewerState& state);

} // namespace viewer
