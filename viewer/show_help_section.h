#pragma once
// The help window: shows the part of the instruction file ORNEX.txt that
// lies between a start text and an end text.

#include "viewer/forms/help_form.h"

#include <string>
#include <string_view>

namespace viewer {

// An empty start text means the file's beginning, an empty end text its end.
// The instruction file is the one in `install_folder` (ending in a backslash).
void show_help_section(std::string_view install_folder, std::string_view start_text, std::string_view end_text);
// Unloads the help window if it is open (the report window does this when it closes).
void unload_help_window();
// The two above, as a form's Help button is connected to them.
HelpHooks help_hooks(std::string install_folder);

} // namespace viewer
