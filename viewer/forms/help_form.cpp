#include "viewer/forms/help_form.h"

#include "common/window_tools.h"

namespace viewer {

HelpForm::HelpForm()
    : Form("HelpForm")
    , m_text_box(add<ui::TextBox>("Text1"))
    , m_command1(add<ui::Button>("Command1"))
{
    set_caption("Korvane Help");
    set_border_style(ui::BorderStyle::FixedSingle);
    set_min_button(false);
    set_max_button(false);
    move(0, 0, 8400, 6300);

    m_text_box.move(120, 120, 8055, 5055);
    m_text_box.set_multi_line(true);
    m_text_box.set_read_only(true);
    // The instructions lay out tables with blanks.
    m_text_box.set_fixed_pitch(true);

    m_command1.set_caption("&Ok");
    m_command1.move(3555, 5295, 1215, 495);
    set_default_button(&m_command1);
    set_cancel_button(&m_command1);
    // on_done may unload this window: it runs from a copy.
    m_command1.on_click = [this] { ui::run_handler(on_done); };
    // The close box does what Ok does.
    on_closed = [this] { ui::run_handler(on_done); };

    common::centre_window(*this);
}

} // namespace viewer
