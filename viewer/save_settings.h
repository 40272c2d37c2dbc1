#pragma once
// Writing the viewer's settings after a dialog changed them.

namespace viewer {

struct ViewerState;

// Writes the state's settings to the SettingsFile; a failure is told in a
// message box. Returns whether the file was written.
bool save_settings(ViewerState const&);

} // namespace viewer
