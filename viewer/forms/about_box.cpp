/*
 * Builds a small fixed window with two centred labels and an Ok button, and centres it. Ok closes
 * nothing: it sets a flag that done() reports, and the code that shows the box has to watch that
 * flag.
 */
#include "viewer/forms/about_box.h"

#include "common/window_tools.h"
#include "ui/application.h"

#include <memory>

namespace viewer {

AboutBox::AboutBox()
    : Form("AboutBox")
    , m_name(add<ui::Label>("Label1"))
    , m_version(add<ui::Label>("Label2"))
    , m_ok(add<ui::Button>("Command1"))
{
    set_caption("About Korvane");
    set_border_style(ui::BorderStyle::FixedSingle);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);
    set_window_coloured(true);
    move(0, 0, 4335, 2640);

    m_name.set_caption("Korvane");
    m_name.set_centred(true);
    // The value is in blue-green-red order: FF in the blue byte makes the name blue, while the
    // version's FF in the last byte makes it red.
    m_name.set_color(ui::colour_from_bgr("&H00FF0000&"));
    m_name.set_font(13.5, true);
    m_name.move(120, 240, 3975, 375);

    m_version.set_caption("Version 1.2");
    m_version.set_centred(true);
    m_version.set_color(ui::colour_from_bgr("&H000000FF&"));
    m_version.set_font(12, true);
    m_version.move(120, 780, 3975, 375);

    m_ok.set_caption("&Ok");
    m_ok.move(1560, 1500, 1215, 495);
    m_ok.on_click = [this] { m_done = true; };

    on_close_request = [](ui::CloseReason reason) {
        if (reason == ui::CloseReason::User)
            return true;
        // Any reason other than the user ends the whole program, not just this box. The call must
        // not return, because the lambda has no value to give after it.
        ui::end_program(0);
    };

    common::centre_window(*this);
}

} // namespace viewer
