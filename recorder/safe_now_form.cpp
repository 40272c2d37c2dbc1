/*
 * Builds a window with one centred wait message and no control box, so that the work, not the
 * user, ends it.
 */
#include "recorder/safe_now_form.h"

#include "common/program_files.h"
#include "common/window_tools.h"

namespace recorder {

SafeNowForm::SafeNowForm()
    : Form("SafeNow")
    , m_wait_text(add<ui::Label>("Label1"))
{
    set_caption(common::kProductName);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);
    move(0, 0, 6690, 1995);

    m_wait_text.move(120, 120, 6375, 1695);
    m_wait_text.set_centred(true);
    m_wait_text.set_word_wrap(true);
    m_wait_text.set_font(18, true);
    m_wait_text.set_caption("This box will disappear when you can exit Windows without having Korvane produce "
                            "inaccurate report files.");

    // Comes after move(), which sets the size and leaves the window at the top left corner.
    common::centre_window(*this);
}

} // namespace recorder
