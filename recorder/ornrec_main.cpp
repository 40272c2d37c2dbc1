// The recorder ORNREC: started at every log-on, without a visible window.
#include "platform/clock.h"
#include "recorder/run_sequence.h"
#include "platform/host_signals.h"
#include "ui/application.h"

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    ui::start_application();
    return recorder::run_recorder(platform::system_clock());
}
