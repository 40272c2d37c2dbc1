#include "ui/headless/headless_backend.h"

namespace ui {

void end_used_up_script()
{
    log_line("script ended");
    end_program(kExitScriptEnded);
}

Answer HeadlessBackend::message_box(std::string_view, Buttons buttons, Icon, std::string_view)
{
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

void HeadlessBackend::pump(bool waiting_for_user)
{
    // No user will ever act: a wait for one can only end the program.
    if (waiting_for_user)
        end_used_up_script();
}

} // namespace ui
