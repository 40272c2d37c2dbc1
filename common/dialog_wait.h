#pragma once
// The shared dialog flags and the wait on a modeless dialog. A confirming
// button calls press_confirming(), a cancelling one press_cancelling(); the
// routine that showed the dialog calls wait_for_dialog() and then reads
// dialog_flags().cancelled or .action.

namespace common {

struct DialogFlags {
    bool done = false;
    bool cancelled = false;
    int action = 0;     // which action button ended the wait (report window, password gate)
    bool waiting = false; // wait_for_dialog is running
};

DialogFlags& dialog_flags();

// Returns when a button has set done. A nested call returns at once with
// done and cancelled false.
void wait_for_dialog();

void press_confirming();  // cancelled = false, then done = true
void press_cancelling();  // cancelled = true, then done = true
void press_done_only();   // done = true; cancelled keeps its value
void press_action(int action); // action = N, then done = true

} // namespace common
