// The recorder ORNREC: started at every log-on, without a visible window.
#include "platform/clock.h"
#include "platform/host_signals.h"
#include "recorder/error_log.h"
#include "recorder/recorder_state.h"
#include "recorder/run_sequence.h"
#include "ui/application.h"

#include <exception>

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    try {
        ui::start_application();
        return recorder::run_recorder(platform::system_clock());
    } catch (std::exception const& failure) {
        // Whatever could not be done is said in "Error.log"; the backups
        // and markers left are put right by the next start.
        auto& state = recorder::recorder_state();
        state.close_all_files();
        if (!state.install_folder.empty())
            recorder::append_error_log(state, korvane::Error { 0, std::string("The recorder stopped: ") + failure.what(), "", "Korvane" });
        return 1;
    }
}
