#include "ui/headless/headless_backend.h"

#include "ui/script_runner.h"

namespace ui {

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
