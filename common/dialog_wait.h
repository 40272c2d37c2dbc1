#pragma once
// The shared dialog flags and the wait on a modeless dialog. A confirming
// button calls press_confirming(), a cancelling one press_cancelling(); the
// routine that showed the dialog calls wait_for_dialog() and reads how it
// ended. A dialog with more buttons than these keeps its own result (the
// report window's ReportAction) and ends the wait with press_done_only().

namespace common {

struct DialogFlags {
    bool done = false;
    bool cancelled = false;
    bool waiting = false; // wait_for_dialog is running
};

DialogFlags& dialog_flags();

enum class DialogEnd { Confirmed, Cancelled };

// Returns when a button has set done: Cancelled when the last press was a
// cancelling one. A nested call returns at once with done and cancelled
// false, as Confirmed.
DialogEnd wait_for_dialog();

void press_confirming();  // cancelled = false, then done = true
void press_cancelling();  // cancelled = true, then done = true
void press_done_only();   // done = true; cancelled keeps its value

} // namespace common
