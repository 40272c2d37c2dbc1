/*
 * Carries out presses and value changes. A click is dropped unless the control is usable, while
 * set_value makes no such check. A new value is stored and changed() called before on_click runs,
 * so a handler reads the new state.
 */
#include "ui/button.h"

#include "ui/form.h"

#include <ostream>

namespace ui {

void Button::click()
{
    if (!is_usable())
        return;
    run_handler(on_click);
}

void CheckBox::set_value(int value)
{
    // A nonzero value counts as 1, so setting 5 on a ticked box changes nothing and runs no
    // handler.
    value = value ? 1 : 0;
    if (value == m_value)
        return;
    m_value = value;
    changed();
    run_handler(on_click);
}

void CheckBox::click()
{
    if (!is_usable())
        return;
    m_value = m_value ? 0 : 1;
    changed();
    run_handler(on_click);
}

void CheckBox::dump(std::ostream& out) const
{
    dump_common(out);
    out << " value=" << m_value << '\n';
}

bool OptionButton::choose()
{
    if (m_value)
        return false;
    m_value = 1;
    for (auto const& control : form().controls()) {
        if (control.get() == this || control->kind() != ControlKind::Option)
            continue;
        auto& other = static_cast<OptionButton&>(*control);
        // Buttons with an empty group name form one group too; those cleared here do not run
        // on_click.
        if (other.m_group == m_group && other.m_value) {
            other.m_value = 0;
            other.changed();
        }
    }
    changed();
    return true;
}

void OptionButton::set_value(int value)
{
    if (value) {
        if (choose())
            run_handler(on_click);
        return;
    }
    // Clearing runs no handler and can leave the group without a choice.
    if (!m_value)
        return;
    m_value = 0;
    changed();
}

void OptionButton::click()
{
    if (!is_usable())
        return;
    // The result is ignored: clicking the selected button runs on_click again, unlike
    // set_value(1).
    choose();
    run_handler(on_click);
}

void OptionButton::dump(std::ostream& out) const
{
    dump_common(out);
    out << " value=" << m_value << '\n';
}

void MenuItem::set_shortcut(std::string shortcut)
{
    if (shortcut == m_shortcut)
        return;
    m_shortcut = std::move(shortcut);
    changed();
}

void MenuItem::click()
{
    if (!is_usable() || caption() == "-")
        return;
    run_handler(on_click);
}

void MenuItem::dump(std::ostream& out) const
{
    dump_common(out);
    if (!m_shortcut.empty())
        out << " shortcut=" << quoted(m_shortcut);
    out << '\n';
}

} // namespace ui
