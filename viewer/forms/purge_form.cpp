/*
 * Lets the user pick a run from a list and confirm or cancel a purge. The form removes nothing
 * itself: the buttons only end the wait on m_dialog, and the waiting code reads the selection from
 * runs().
 */
#include "viewer/forms/purge_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"

namespace viewer {

PurgeForm::PurgeForm()
    : Form("PurgeForm")
    , m_label1(add<ui::Label>("Label1"))
    , m_runs(add<ui::ComboBox>("Combo1"))
    , m_purge(add<ui::Button>("Command1"))
    , m_cancel(add<ui::Button>("Command2"))
{
    set_caption("Purge Old Change Reports");
    move(0, 0, 4935, 1980);
    set_border_style(ui::BorderStyle::FixedDialog);
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);
    set_show_in_taskbar(false);

    m_label1.set_caption("Purge records prior to");
    m_label1.move(120, 240, 1935, 255);
    m_runs.move(2160, 180, 2535, 315);

    m_purge.set_caption("&Purge");
    m_purge.move(720, 960, 1335, 375);
    m_purge.on_click = [this] { m_dialog.confirm(); };
    set_default_button(&m_purge);

    m_cancel.set_caption("&Cancel");
    m_cancel.move(2760, 960, 1335, 375);
    m_cancel.on_click = [this] { m_dialog.cancel(); };
    set_cancel_button(&m_cancel);

    common::centre_window(*this);
}

// Clears the list first, so it can be called again with new entries. Indexes follow the order of
// the entries, and an empty vector leaves nothing selected.
void PurgeForm::set_runs(std::vector<std::string> const& entries)
{
    m_runs.clear();
    for (auto const& entry : entries)
        m_runs.add_item(entry);
    if (m_runs.count() > 0)
        m_runs.set_index(0);
}

} // namespace viewer
