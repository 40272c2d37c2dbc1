/*
 * Lets the user switch automatic purging on or off and type an age in days, and turns such text
 * into a number. The constructor connects the controls and shows the current setting. Ok and
 * Cancel only end the wait and do not check the text, so the code that waited reads the boxes and
 * validates the days with purge_days_from_text, which relies on leading_number.
 */
#include "viewer/forms/auto_purge_form.h"

#include "common/dialog_wait.h"
#include "common/window_tools.h"

#include <charconv>
#include <cmath>
#include <string>

namespace viewer {

AutoPurgeForm::AutoPurgeForm(int current_days)
    : Form("AutoPurgeForm")
    , m_current_days(current_days)
    , m_purge_box(add<ui::CheckBox>("chkPurge"))
    , m_days_box(add<ui::TextBox>("txtPurgeDays"))
    , m_label2(add<ui::Label>("Label2"))
    , m_ok(add<ui::Button>("Command1"))
    , m_help(add<ui::Button>("Command2"))
    , m_cancel(add<ui::Button>("Command3"))
{
    set_caption("Automatic Purge");
    move(0, 0, 5415, 1875);
    set_control_box(false);

    m_purge_box.set_caption("Automatically purge change records over");
    m_purge_box.move(120, 240, 3615, 255);
    m_days_box.move(3780, 180, 615, 315);
    m_label2.set_caption("days old.");
    m_label2.move(4440, 240, 855, 255);

    m_ok.set_caption("&Ok");
    m_ok.move(360, 840, 1215, 375);
    m_ok.on_click = [this] { m_dialog.confirm(); };
    set_default_button(&m_ok);

    m_help.set_caption("&Help");
    m_help.move(2040, 840, 1215, 375);
    // The hooks are looked up at the click, so they may be connected after construction, but
    // before the user can press Help.
    m_help.on_click
        = [this] { help.show("The Korvane Recorder program keeps adding reports of changes", "Manual purging"); };

    m_cancel.set_caption("&Cancel");
    m_cancel.move(3720, 840, 1215, 375);
    // Cancel is a plain button here: the Escape key does not press it.
    m_cancel.on_click = [this] { m_dialog.cancel(); };

    // Ticking the box offers the current setting; clearing it empties the box.
    m_purge_box.on_click = [this] {
        if (m_purge_box.value() != 0) {
            m_days_box.set_enabled(true);
            m_days_box.set_text(std::to_string(m_current_days));
            m_days_box.set_focus();
        } else {
            m_days_box.set_text("");
            m_days_box.set_enabled(false);
        }
    };
    if (m_current_days != 0) {
        // The text of a nonzero setting is written only by the click handler above, so that
        // handler has to be connected before the box is ticked.
        m_purge_box.set_value(1);
    } else {
        m_days_box.set_text("");
        m_days_box.set_enabled(false);
        m_purge_box.set_focus();
    }

    common::centre_window(*this);
}

double leading_number(std::string_view text)
{
    // Collects only the characters that count, so "- 1 2.5 days" becomes "-12.5". A plus sign is
    // dropped, because from_chars does not accept one.
    std::string number;
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skip_blanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    bool point = false;
    bool digits = false;
    for (;; ++i) {
        // Blanks are skipped between digits too: "1 0 days" gives 10, not 1.
        skip_blanks();
        if (i >= text.size())
            break;
        char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // Text such as "-" or "." leaves no digit to parse. Past this test the string is not empty,
    // which the reads of its first character below need.
    if (!digits)
        return 0;
    double value = 0;
    auto const* first = number.data();
    // The minus is stepped over here and applied at the return, so the parser sees only the
    // magnitude.
    if (*first == '-')
        ++first;
    auto parsed = std::from_chars(first, number.data() + number.size(), value);
    if (parsed.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    return number.front() == '-' ? -value : value;
}

std::optional<int> purge_days_from_text(std::string_view text)
{
    double number = leading_number(text);
    // Tested before rounding, so 0.6 is refused although it would round to 1.
    if (!(number >= 1))
        return std::nullopt;
    // The nearest whole number, a half going to the even neighbour.
    double whole = std::nearbyint(number);
    // Tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 goes to the even 32768 and
    // is refused. It must stay ahead of the cast, since converting a double that int cannot hold
    // is undefined.
    if (whole > 32767)
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace viewer
