#pragma once
// Writing the viewer's settings after a dialog changed them.

#include "base/result.h"

namespace viewer {

struct ViewerState;

// Writes the state's settings to the SettingsFile with the machine's lock
// held (another writer is waited for a moment; 55 when it does not end).
[[nodiscard]] korvane::Result<void> write_settings_file(ViewerState&);

// Writes the state's settings to the SettingsFile; a failure is told in a
// message box. Returns whether the file was written.
bool save_settings(ViewerState&);

} // namespace viewer
