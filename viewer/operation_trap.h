#pragma once
// The error trap of the main window's two report buttons: a failure that the
// operation's own steps leave unhandled is reported in a message box, and the
// viewer goes on with the main window.

#include "base/result.h"

#include <functional>
#include <string>
#include <string_view>

namespace viewer {

struct ViewerState;

// The trap's message: the error's description, " occurred in ", its source,
// " while " and the current activity when there is one, ". ", then the
// operation's name and " has been cancelled to avoid program crash.".
std::string operation_failure_message(std::string_view description, std::string_view source,
    std::string_view current_activity, std::string_view operation_name);

// The title of the trap's message box: the program's own title, as a box
// without a title of its own shows.
inline constexpr char kTrapMessageTitle[] = "Korvane";

// Runs the operation. When it fails, or a fault of the program's own code
// (an exception of the standard library, memory run out) ends it, the trap
// unloads the progress window, shows the message (OK only, no icon) and
// shows the main window again.
void operation_trap(
    ViewerState&, std::string_view operation_name, std::function<korvane::Result<void>()> const& operation);

} // namespace viewer
