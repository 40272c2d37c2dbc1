/*
 * Builds the window and wires its two ways out. The Cancel button and the window's closing both
 * end the same DialogWait, which cancelled() reads, so whoever waits for the report needs one
 * question for both. The handlers use the form's own members through a pointer to it, so they must
 * not run after it is destroyed.
 */
#include "viewer/forms/wait_with_cancel_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"
#include "ui/application.h"

namespace viewer {

WaitWithCancelForm::WaitWithCancelForm()
    : ui::Form("WaitWithCancel")
    , m_heading(add<ui::Label>("Label1"))
    , m_explanation(add<ui::Label>("Label2"))
    , m_cancel(add<ui::Button>("Command1"))
{
    set_caption("Wait");
    set_border_style(ui::BorderStyle::Sizable);
    set_min_button(true);
    set_max_button(false);
    move(0, 0, 6600, 3705);

    m_heading.set_caption("Cannot view the report quite yet.");
    m_heading.set_color("#FF0000");
    m_heading.set_font(18, true);
    m_heading.set_centred(true);
    m_heading.move(120, 120, 6255, 495);

    m_explanation.set_caption(
        "Korvane Recorder is currently updating the report. This window will disappear and the report screen will "
        "appear when the report is ready. You can wait for the report to be ready, or click on the cancel button "
        "below to cancel the report viewing for now.");
    m_explanation.set_word_wrap(true);
    m_explanation.move(240, 720, 6015, 1695);

    m_cancel.set_caption("&Cancel");
    m_cancel.move(2520, 2640, 1455, 495);
    m_cancel.on_click = [this] { m_dialog.end_wait(); };
    set_cancel_button(&m_cancel);

    // Returning true refuses the close. That is done for the user's own close request alone:
    // another reason gets false, so the window goes without a message and on_closed ends the wait.
    on_close_request = [](ui::CloseReason reason) {
        if (reason != ui::CloseReason::User)
            return false;
        ui::message_box("If you want to minimize this window, please use the minimize button. If you want to cancel "
                        "the report viewing, please click on the Cancel button.",
            ui::Buttons::Ok, ui::Icon::Critical, "Wrong button");
        return true;
    };
    // A window closed under the wait (Windows ending, the task list) leaves
    // nothing to wait on: the wait ends as if cancelled.
    on_closed = [this] { m_dialog.end_wait(); };

    common::centre_window(*this);
}

} // namespace viewer
