/*
 * Lays out a fixed-size window of three centred labels, one below the other; the constructor sets
 * every text, font and place, and the accessors hand out the labels for later changes.
 */
#include "common/wait_form.h"

#include "common/window_tools.h"

namespace common {

namespace {

constexpr int kFormWidth = 4800;
constexpr int kFormHeight = 3000;
constexpr int kMargin = 120;
constexpr int kLabelWidth = kFormWidth - 2 * kMargin;

} // namespace

WaitForm::WaitForm(double working_points)
    : Form("WaitForm")
    , m_working_label(add<ui::Label>("Label1"))
    , m_doing_what(add<ui::Label>("DoingWhat"))
    , m_please_wait_label(add<ui::Label>("Label2"))
{
    set_caption("");
    set_control_box(false);
    set_min_button(false);
    set_max_button(false);
    set_border_style(ui::BorderStyle::FixedSingle);
    move(0, 0, kFormWidth, kFormHeight);

    m_working_label.set_caption("Working");
    m_working_label.set_color("#0000FF");
    m_working_label.set_font(working_points, false);
    m_working_label.set_centred(true);
    // Each label starts 120 below the end of the one above: 180 + 660 + 120 = 960, then 960 + 840
    // + 120 = 1920. A taller label means moving those under it.
    m_working_label.move(kMargin, 180, kLabelWidth, 660);

    // Room for two lines of a step's description at 13.5 points.
    m_doing_what.set_caption("-------------------");
    m_doing_what.set_font(13.5, false);
    m_doing_what.set_centred(true);
    m_doing_what.set_word_wrap(true);
    m_doing_what.move(kMargin, 960, kLabelWidth, 840);

    m_please_wait_label.set_caption("Please Wait");
    m_please_wait_label.set_font(24, false);
    m_please_wait_label.set_centred(true);
    m_please_wait_label.move(kMargin, 1920, kLabelWidth, 660);

    // Must follow move, because centring reads the form's width and height.
    centre_window(*this);
}

} // namespace common
