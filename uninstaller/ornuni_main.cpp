#include "common/install_folders.h"
#include "common/unexpected_end.h"
#include "platform/clock.h"
#include "platform/host_signals.h"
#include "ui/application.h"
#include "uninstaller/uninstall_sequence.h"

#include <exception>

int main()
{
    // Before anything else: a close request from now on waits for the program.
    platform::watch_host_close_requests();
    try {
        ui::start_application();
        return uninstaller::run_uninstaller(platform::system_clock());
    } catch (std::exception const& failure) {
        common::note_unexpected_end(
            common::find_install_folder(), platform::system_clock(), "The uninstaller", failure.what());
        return 1;
    }
}
