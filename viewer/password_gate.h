#pragma once
// The password: the gate at start and before a change, and taking a new one.

#include "viewer/reports/report_password.h"

namespace viewer {

struct ViewerState;

enum class GateResult { Passed, Cancelled };

// Passed at once without a password. Otherwise Passed once the right password
// was typed (letter case ignored), or Cancelled with the password window still
// loaded and the main window still disabled: the caller tidies up
// (finish_cancelled_password_gate).
[[nodiscard]] GateResult password_gate(ViewerState&);
// What the caller of a cancelled gate does: main window enabled, password
// window unloaded.
void finish_cancelled_password_gate(ViewerState&);

// Takes a new password (an empty one removes it) and saves the settings.
void set_new_password(ViewerState&);

// The menu item Options > Set Password: the gate, then a new password.
void change_password(ViewerState&);

} // namespace viewer
