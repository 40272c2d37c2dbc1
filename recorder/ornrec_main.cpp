// The recorder ORNREC: started at every log-on, without a visible window.
#include "common/unexpected_end.h"
#include "platform/clock.h"
#include "platform/host_signals.h"
#include "recorder/recorder_state.h"
#include "recorder/run_sequence.h"
#include "ui/application.h"

#include <exception>

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    recorder::RecorderState state(platform::system_clock());
    try {
        ui::start_application();
        return recorder::run_recorder(state);
    } catch (std::exception const& failure) {
        // Whatever could not be done is said in "Error.log"; the backups
        // and markers left are put right by the next start.
        state.close_all_files();
        common::note_unexpected_end(state.install_folder, state.clock(), "The recorder", failure.what());
        return 1;
    }
}
