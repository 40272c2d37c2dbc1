/*
 * User actions on labels and text boxes are dropped here when the control is out of reach, while
 * the setters work regardless; typing ends in set_text, so both routes raise the same change
 * handler.
 */
#include "ui/text_controls.h"

#include <ostream>

namespace ui {

void Label::click()
{
    if (!is_usable())
        return;
    run_handler(on_click);
}

void TextBox::set_text(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    changed();
    // Runs last, so the handler already reads the new text.
    run_handler(on_change);
}

void TextBox::set_password_char(char mask)
{
    if (mask == m_password_char)
        return;
    m_password_char = mask;
    changed();
}

void TextBox::type(std::string text)
{
    if (!is_usable() || m_read_only)
        return;
    // A single-line box cannot hold a line break.
    if (!m_multi_line) {
        // Typing "ab\r\ncd" enters just "ab".
        auto end = text.find_first_of("\r\n");
        if (end != std::string::npos)
            text.resize(end);
    }
    // Replaces the whole content, not appending to it.
    set_text(std::move(text));
}

void TextBox::dump(std::ostream& out) const
{
    dump_common(out);
    out << " text=" << quoted(m_text);
    if (m_password_char)
        out << " mask=" << quoted(std::string(1, m_password_char));
    out << '\n';
}

} // namespace ui
