#include "uninstaller/uninstall_sequence.h"

#include "platform/clock.h"
#include "platform/host_signals.h"
#include "ui/application.h"

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    ui::start_application();
    return uninstaller::run_uninstaller(platform::system_clock());
}
