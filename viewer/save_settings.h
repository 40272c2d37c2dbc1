#pragma once
// Writing the viewer's settings after a dialog changed them.

namespace viewer {

// Writes viewer_state().settings to the SettingsFile; a failure is told in a
// message box. Returns whether the file was written.
bool save_settings();

} // namespace viewer
