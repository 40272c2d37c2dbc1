#include "ui/list_controls.h"

#include "platform/text.h"
#include "ui/form.h"

#include <algorithm>
#include <ostream>

namespace ui {

int ListBox::add_item(std::string item)
{
    std::size_t at = m_items.size();
    if (m_sorted) {
        // After every entry that is not greater, so equal entries keep the order they came in.
        auto place = std::upper_bound(m_items.begin(), m_items.end(), item,
                                      [](std::string const& a, std::string const& b) { return platform::less_ignoring_case(a, b); });
        at = static_cast<std::size_t>(place - m_items.begin());
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    m_marks.insert(m_marks.begin() + static_cast<std::ptrdiff_t>(at), false);
    // The selection stays on the entry it was on.
    if (m_index >= static_cast<int>(at))
        ++m_index;
    changed();
    return static_cast<int>(at);
}

void ListBox::remove_item(int i)
{
    if (i < 0 || i >= count())
        return;
    m_items.erase(m_items.begin() + i);
    m_marks.erase(m_marks.begin() + i);
    if (m_index == i)
        m_index = -1;
    else if (m_index > i)
        --m_index;
    changed();
}

void ListBox::clear()
{
    if (m_items.empty() && m_index == -1)
        return;
    m_items.clear();
    m_marks.clear();
    m_index = -1;
    changed();
}

void ListBox::set_index(int i)
{
    if (i < -1 || i >= count() || i == m_index)
        return;
    m_index = i;
    changed();
    run_handler(on_click);
}

bool ListBox::marked(int i) const
{
    return i >= 0 && i < count() && m_marks[static_cast<std::size_t>(i)];
}

void ListBox::set_marked(int i, bool mark)
{
    if (i < 0 || i >= count() || m_marks[static_cast<std::size_t>(i)] == mark)
        return;
    m_marks[static_cast<std::size_t>(i)] = mark;
    changed();
}

int ListBox::marked_count() const
{
    return static_cast<int>(std::count(m_marks.begin(), m_marks.end(), true));
}

bool ListBox::choose(int i)
{
    if (!is_usable() || i < 0 || i >= count())
        return false;
    if (m_index != i) {
        m_index = i;
        changed();
    }
    run_handler(on_click);
    return true;
}

void ListBox::select(int i)
{
    choose(i);
}

void ListBox::mark(int i)
{
    if (!is_usable() || !m_multi_select || i < 0 || i >= count())
        return;
    m_marks[static_cast<std::size_t>(i)] = !m_marks[static_cast<std::size_t>(i)];
    m_index = i;
    changed();
    run_handler(on_click);
}

void ListBox::double_click(int i)
{
    if (choose(i))
        run_handler(on_double_click);
}

void ListBox::dump_entries(std::ostream& out) const
{
    out << " index=" << m_index << " items=" << count() << '\n';
    for (int i = 0; i < count(); ++i) {
        out << form().name() << '.' << name() << '[' << i << "] " << quoted(item(i));
        if (m_marks[static_cast<std::size_t>(i)])
            out << " marked";
        out << '\n';
    }
}

void ListBox::dump(std::ostream& out) const
{
    dump_common(out);
    dump_entries(out);
}

void ComboBox::dump(std::ostream& out) const
{
    dump_common(out);
    out << " text=" << quoted(text());
    dump_entries(out);
}

} // namespace ui
