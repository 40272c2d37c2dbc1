/*
 * Answers the help and version options itself, rejects other arguments with status 2 before
 * touching a machine, and otherwise runs the installer.
 */
#include "platform/machine.h"
#include "setup/installer.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    constexpr char usage[] = "usage: ORNSETUP   (the machine is $KORVANE_PREFIX, else ~/.local/share/korvane)\n";
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << "ORNSETUP: makes a Korvane machine ready and installs the system into it; run again,\n"
                     "it refreshes the programs and keeps the settings, the report and the snapshot.\n\n"
                  << usage;
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "ORNSETUP (Korvane) " << KORVANE_VERSION << "\n";
        return 0;
    }
    if (argc > 1) {
        std::cerr << usage;
        return 2;
    }
    // Must come before install, which asks the process's machine for its prefix. The sources are
    // found from the setup's own program file.
    platform::set_machine(platform::Machine::load(platform::Machine::default_prefix()));
    return setup::install(setup::find_install_sources(), std::cout, std::cerr);
}
