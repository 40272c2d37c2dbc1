/*
 * Keeps the state shared by the form's own control and the controls on it, and reports real
 * changes to one observer. A property setter compares the new value with the stored one, stores
 * it, then calls changed(), which runs on_changed, so an observer that sets the same value again
 * does not loop. set_focus() differs: it only passes the request to the form. The free functions
 * turn colours and texts into the one spelling that the setters and dump lines use.
 */
#include "ui/control.h"

#include "platform/text.h"
#include "ui/button.h"
#include "ui/form.h"

#include <cstdio>
#include <ostream>

namespace ui {

std::string_view kind_name(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Form:
        return "form";
    case ControlKind::Label:
        return "label";
    case ControlKind::Button:
        return "button";
    case ControlKind::CheckBox:
        return "checkbox";
    case ControlKind::Option:
        return "option";
    case ControlKind::TextBox:
        return "textbox";
    case ControlKind::ListBox:
        return "listbox";
    case ControlKind::ComboBox:
        return "combobox";
    case ControlKind::Frame:
        return "frame";
    case ControlKind::Menu:
        return "menu";
    case ControlKind::DriveList:
        return "drivelist";
    case ControlKind::DirList:
        return "dirlist";
    case ControlKind::FileList:
        return "filelist";
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler
    // that checks enum switches can report a kind without a name.
    return "control";
}

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // No digit has a negative value, so the caller can test the sign alone.
    return -1;
}

// Reads up to `max_digits` hex digits; false when there are none, too many or a stray character.
bool parse_hex(std::string_view digits, std::size_t max_digits, unsigned long& value)
{
    // The length limit also rules out overflow: eight digits give at most 0xFFFFFFFF, which any
    // unsigned long holds.
    if (digits.empty() || digits.size() > max_digits)
        return false;
    value = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned long>(d);
    }
    return true;
}

std::string rgb_text(unsigned red, unsigned green, unsigned blue)
{
    // Exactly '#', six digits and the terminating null.
    char buffer[8];
    // The masks let callers pass a value that is shifted but still carries higher bytes; without
    // them %02X could print more than two digits and the text would be cut off.
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return buffer;
}

} // namespace

// Gives an empty string for whatever it cannot read, which set_color() stores as the default
// colour.
std::string colour_from_bgr(std::string_view colour)
{
    unsigned long value = 0;
    if (!colour.empty() && colour.front() == '#') {
        // Already "#RRGGBB": normalised to upper case.
        if (colour.size() != 7 || !parse_hex(colour.substr(1), 6, value))
            return {};
        return rgb_text(
            static_cast<unsigned>(value >> 16), static_cast<unsigned>(value >> 8), static_cast<unsigned>(value));
    }
    if (!platform::starts_with_ignoring_case(colour, "&H"))
        return {};
    colour.remove_prefix(2);
    // The closing '&' is optional. Once it is gone only digits may remain, so a bare "&H" fails in
    // parse_hex() as empty.
    if (!colour.empty() && colour.back() == '&')
        colour.remove_suffix(1);
    if (!parse_hex(colour, 8, value))
        return {};
    // A value with the high bit set names a system colour: the default colour.
    if (value & 0x80000000UL)
        return {};
    // Red is the lowest byte here, the reverse of the '#' form. "&HC08000&" gives 0xC08000: red
    // 00, green 80, blue C0, hence "#0080C0".
    return rgb_text(
        static_cast<unsigned>(value), static_cast<unsigned>(value >> 8), static_cast<unsigned>(value >> 16));
}

std::string quoted(std::string_view text)
{
    std::string out;
    // Room for the text and its two quotes; escapes may still make the string grow.
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        // A line break inside a text would split one log event over two lines.
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    out += '"';
    return out;
}

Control::Control(Form& form, std::string name, ControlKind kind)
    : m_form(form)
    , m_name(std::move(name))
    , m_kind(kind)
{
}

void Control::changed()
{
    if (on_changed) {
        // Called through a copy, so an observer may replace or clear on_changed while it runs.
        auto observer = on_changed;
        observer(*this);
    }
}

void Control::set_caption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    changed();
}

void Control::set_visible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed();
}

void Control::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

// Combines the control's own flags with those of its form, and for a menu item with those of its
// parent. Input actions such as ListBox::choose() ask this first, while plain setters work on an
// unusable control too.
bool Control::is_usable() const
{
    if (!m_visible || !m_enabled)
        return false;
    // For the form's own control, m_form is the form it belongs to, whose flags are the ones just
    // tested.
    if (m_kind == ControlKind::Form)
        return true;
    if (!m_form.visible() || !m_form.enabled())
        return false;
    // A menu item is out of reach while its top menu is hidden or disabled.
    if (m_kind == ControlKind::Menu) {
        // The cast relies on kind Menu being given to MenuItem objects only.
        auto const& item = static_cast<MenuItem const&>(*this);
        if (!item.parent().empty()) {
            Control const* top = m_form.find(item.parent());
            // A parent name that finds nothing, or finds the item itself, does not block the item.
            // Only this one parent is looked at, not a chain of them.
            if (top && top != this && (!top->visible() || !top->enabled()))
                return false;
        }
    }
    return true;
}

void Control::move(int left, int top, int width, int height)
{
    // All four values are compared and stored together, so a move with a resize notifies the
    // observer once, after the geometry is complete.
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    changed();
}

void Control::set_position(int left, int top)
{
    move(left, top, m_width, m_height);
}

void Control::set_color(std::string rgb)
{
    // Accepts "#RRGGBB" or the &H00BBGGRR& form; "" is the default colour.
    std::string colour = rgb.empty() ? std::string() : colour_from_bgr(rgb);
    // Compared after normalising: "#ff0000" and "&H0000FF&" both become "#FF0000", so setting one
    // after the other notifies once.
    if (colour == m_color)
        return;
    m_color = std::move(colour);
    changed();
}

void Control::set_font(double points, bool bold)
{
    if (points == m_font_size && bold == m_bold)
        return;
    m_font_size = points;
    m_bold = bold;
    changed();
}

void Control::set_centred(bool centred)
{
    if (centred == m_centred)
        return;
    m_centred = centred;
    changed();
}

void Control::set_focus()
{
    m_form.set_focus(this);
}

void Control::dump_common(std::ostream& out) const
{
    // The form's own control bears the form's name, so a prefix would write that name twice.
    if (m_kind == ControlKind::Form)
        out << m_name;
    else
        out << m_form.name() << '.' << m_name;
    out << " kind=" << kind_name(m_kind) << " caption=" << quoted(m_caption) << " visible=" << (m_visible ? 1 : 0)
        << " enabled=" << (m_enabled ? 1 : 0) << " left=" << m_left << " top=" << m_top << " width=" << m_width
        << " height=" << m_height;
    // The field is left out for the default colour, so a reader of the log must treat it as
    // optional.
    if (!m_color.empty())
        out << " color=" << m_color;
}

void Control::dump(std::ostream& out) const
{
    // dump_common() leaves the line open, so that overrides can add their own fields before the
    // line ends.
    dump_common(out);
    out << '\n';
}

} // namespace ui

namespace ui {

void run_handler(std::function<void()> const& handler)
{
    if (handler) {
        auto copy = handler;
        copy();
    }
}

} // namespace ui
