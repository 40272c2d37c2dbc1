#include "common/window_tools.h"

#include "common/program_files.h"
#include "ui/application.h"

namespace common {

namespace {

// Half of `difference`, a half rounded to the even neighbour (as the
// platform's rounding does), never below 0.
int centred_edge(int difference)
{
    if (difference <= 0)
        return 0;
    int half = difference / 2;
    if (difference % 2 != 0 && half % 2 != 0)
        ++half;
    return half;
}

} // namespace

void centre_window(ui::Form& form)
{
    int left = centred_edge(ui::screen_width_twips() - form.self().width());
    int top = centred_edge(ui::screen_height_twips() - form.self().height());
    form.self().set_position(left, top);
}

bool ask_yes_no(std::string_view prompt)
{
    return ui::message_box(std::string(prompt) + "?", ui::Buttons::YesNo, ui::Icon::Question, kProductName)
        == ui::Answer::Yes;
}

} // namespace common
