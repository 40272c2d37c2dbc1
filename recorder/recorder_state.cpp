#include "recorder/recorder_state.h"

namespace recorder {

void RecorderState::close_all_files()
{
    // Closing is all that is asked here; a failure to flush is of no use to
    // anyone at this point (the caller restores the backup copies).
    if (snapshot_in) {
        snapshot_in->close();
        snapshot_in.reset();
    }
    if (report_out) {
        (void)report_out->close();
        report_out.reset();
    }
    if (snapshot_out) {
        (void)snapshot_out->close();
        snapshot_out.reset();
    }
}

} // namespace recorder
