#pragma once
// Writing the viewer's settings after a dialog changed them.

#include "base/result.h"

namespace viewer {

// Writes viewer_state().settings to the SettingsFile with the machine's lock
// held (another writer is waited for a moment; 55 when it does not end).
[[nodiscard]] korvane::Result<void> write_settings_file();

// Writes viewer_state().settings to the SettingsFile; a failure is told in a
// message box. Returns whether the file was written.
bool save_settings();

} // namespace viewer
