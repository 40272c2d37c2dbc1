#pragma once
// The setup: makes a machine ready and installs the system into it. Running
// it on a machine that already has the system refreshes the programs and the
// instruction file and keeps the settings, the report and the snapshot.

#include <filesystem>
#include <iosfwd>
#include <string>

namespace setup {

struct InstallSources {
    std::filesystem::path programs;         // folder holding ORNREC, ORNEX, ORNUNI
    std::filesystem::path instruction_file; // ORNEX.txt
    std::filesystem::path machine_tool;     // korvane-machine, which the host's autostart and menu entries run
    std::string menu_icon;                  // the menu entry's icon: the theme's "korvane" when installed, else a file
};

// Where the built programs and the instruction file lie, seen from the
// setup's own program file.
InstallSources find_install_sources();

// Installs into the process's machine (platform::machine()). Returns the exit status.
int install(InstallSources const&, std::ostream& out, std::ostream& err);

} // namespace setup
