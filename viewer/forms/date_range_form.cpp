/*
 * Builds the dialog that picks which changes a report covers, and keeps the choice in its
 * controls. The constructor lays out the window and connects the handlers, load then fills both
 * run lists, and the owner waits in wait_for_dialog until Ok or Cancel ends the wait on m_dialog.
 * The choice is not copied anywhere, so it has to be read while the form still exists.
 */
#include "viewer/forms/date_range_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"

namespace viewer {

DateRangeForm::DateRangeForm()
    : ui::Form("DateRangeForm")
    , m_option1(add<ui::OptionButton>("Option1", "range"))
    , m_option2(add<ui::OptionButton>("Option2", "range"))
    , m_frame(add<ui::Frame>("Frame1"))
    , m_start_label(add<ui::Label>("Label1"))
    , m_start_choice(add<ui::ComboBox>("cmbStart"))
    , m_stop_label(add<ui::Label>("Label2"))
    , m_stop_choice(add<ui::ComboBox>("cmbStop"))
    , m_ok(add<ui::Button>("Command1"))
    , m_cancel(add<ui::Button>("Command2"))
    , m_help(add<ui::Button>("Command3"))
{
    set_caption("Select start and stop times for change report");
    set_border_style(ui::BorderStyle::FixedSingle);
    set_min_button(false);
    set_max_button(false);
    // Left only through Ok or Cancel, like every dialog the viewer waits on.
    set_control_box(false);
    move(0, 0, 6015, 4065);

    m_option1.set_caption("Report changes since current startup");
    m_option1.move(360, 240, 5175, 375);
    m_option2.set_caption("Report changes during previous computer runs");
    m_option2.move(360, 720, 5175, 375);
    // Set before on_click is connected below, so show_run_lists cannot run from it while the form
    // is being built.
    m_option2.set_value(1);

    m_frame.set_caption("Start and stop time for change report");
    m_frame.move(360, 1200, 5175, 1695);
    m_start_label.set_caption("Start date/time");
    // Each label stands centred on the line of its drop-down list.
    m_start_label.move(600, 1500, 1695, 315);
    m_start_choice.move(2400, 1500, 2895, 315);
    m_stop_label.set_caption("Stop date/time");
    m_stop_label.move(600, 2100, 1695, 315);
    m_stop_choice.move(2400, 2100, 2895, 315);

    m_ok.set_caption("&Ok");
    m_ok.move(360, 3120, 1575, 495);
    m_cancel.set_caption("&Cancel");
    m_cancel.move(2160, 3120, 1575, 495);
    m_help.set_caption("&Help");
    m_help.move(3960, 3120, 1575, 495);
    set_default_button(&m_ok);
    set_cancel_button(&m_cancel);

    m_option1.on_click = [this] { show_run_lists(false); };
    m_option2.on_click = [this] { show_run_lists(true); };
    m_ok.on_click = [this] { m_dialog.confirm(); };
    m_cancel.on_click = [this] { m_dialog.cancel(); };
    m_help.on_click = [this] {
        help.show("To get a report on changes that have occurred during your current computer session,",
            "second dropdown box. You would then click on the Ok button.");
    };
}

void DateRangeForm::show_run_lists(bool shown)
{
    // The frame holds the two lists and their labels: they come and go with it.
    m_frame.set_visible(shown);
    m_start_label.set_visible(shown);
    m_start_choice.set_visible(shown);
    m_stop_label.set_visible(shown);
    m_stop_choice.set_visible(shown);
}

void DateRangeForm::load(std::vector<std::string> const& runs)
{
    common::centre_window(*this);
    if (runs.empty()) {
        m_option1.set_value(1);
        show_run_lists(false);
        m_option2.set_enabled(false);
        return;
    }
    // Both lists get the same runs in the same order, so an index means the same run in either.
    // Nothing is cleared first: a second load on the same form would append the runs again.
    for (auto const& run : runs) {
        m_start_choice.add_item(run);
        m_stop_choice.add_item(run);
    }
    // With three runs the stop index becomes 2. The early return above keeps count() - 1 from
    // reaching -1.
    m_stop_choice.set_index(m_stop_choice.count() - 1);
    m_start_choice.set_index(0);
}

bool DateRangeForm::default_span_chosen() const
{
    // The count test makes empty lists answer false. With three runs, start 0 and stop 2 give
    // true, start 1 and stop 2 give false. The option buttons are not consulted, so
    // since_current_startup has to be asked separately.
    return m_start_choice.count() > 0 && m_start_choice.index() == 0
        && m_stop_choice.index() == m_stop_choice.count() - 1;
}

} // namespace viewer
