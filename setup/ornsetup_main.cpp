#include "setup/installer.h"

#include "platform/machine.h"

#include <iostream>

int main(int argc, char**)
{
    if (argc > 1) {
        std::cerr << "usage: ORNSETUP   (the machine is $KORVANE_PREFIX, else ~/.local/share/korvane)\n";
        return 2;
    }
    platform::set_machine(platform::Machine::load(platform::Machine::default_prefix()));
    return setup::install(setup::find_install_sources(), std::cout, std::cerr);
}
