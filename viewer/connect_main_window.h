#pragma once
// The main window's buttons and menu items, connected to the viewer's flows.

namespace viewer {

class MainForm;

void connect_main_window(MainForm&);

} // namespace viewer
