/*
 * Keeps a list's entries, a mark for each entry and the chosen index, where -1 means none. Code
 * that changes the entries must keep m_marks as long as m_items and move the index along with its
 * entry. Such changes end in entries_changed(), which advances a revision before notifying, while
 * changes of selection or marks call changed() alone. Programs use set_index() and set_marked();
 * user actions go through choose() and mark(), which first check that the list is usable.
 */
#include "ui/list_controls.h"

#include "platform/text.h"
#include "ui/form.h"

#include <algorithm>
#include <ostream>

namespace ui {

namespace {

bool entry_less(std::string const& a, std::string const& b)
{
    return platform::less_ignoring_case(a, b);
}

} // namespace

void ListBox::entries_changed()
{
    ++m_entries_revision;
    changed();
}

// Returns the place the entry got, which in a sorted list need not be the end. With "a" and "c"
// and index 1, adding "b" returns 1 and moves the index to 2.
int ListBox::add_item(std::string item)
{
    std::size_t at = m_items.size();
    if (m_sorted) {
        // After every entry that is not greater, so equal entries keep the order they came in.
        auto place = std::upper_bound(m_items.begin(), m_items.end(), item, entry_less);
        at = static_cast<std::size_t>(place - m_items.begin());
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    m_marks.insert(m_marks.begin() + static_cast<std::ptrdiff_t>(at), false);
    // The selection stays on the entry it was on.
    if (m_index >= static_cast<int>(at))
        ++m_index;
    entries_changed();
    return static_cast<int>(at);
}

// Does the work in one pass with a single notification, instead of one per entry.
void ListBox::add_items(std::vector<std::string> items)
{
    if (items.empty())
        return;
    if (!m_sorted) {
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        // Appending leaves the old positions alone, so the index stays valid and only the marks
        // need to grow.
        m_marks.resize(m_items.size(), false);
        entries_changed();
        return;
    }
    // Equal entries keep the order they came in, after the ones already
    // there, as add_item places them one by one.
    std::stable_sort(items.begin(), items.end(), entry_less);
    std::vector<std::string> merged;
    std::vector<bool> marks;
    merged.reserve(m_items.size() + items.size());
    marks.reserve(m_items.size() + items.size());
    int index = -1;
    auto added = items.begin();
    // Merges two sorted runs. Only strictly smaller new entries go before an old one: {a, c} with
    // {b, c} gives a, b, old c, new c, and an index of 1 becomes 2.
    for (std::size_t old = 0; old < m_items.size(); ++old) {
        for (; added != items.end() && entry_less(*added, m_items[old]); ++added) {
            merged.push_back(std::move(*added));
            marks.push_back(false);
        }
        // The selection stays on the entry it was on.
        if (static_cast<int>(old) == m_index)
            index = static_cast<int>(merged.size());
        merged.push_back(std::move(m_items[old]));
        marks.push_back(m_marks[old]);
    }
    for (; added != items.end(); ++added) {
        merged.push_back(std::move(*added));
        marks.push_back(false);
    }
    m_items = std::move(merged);
    m_marks = std::move(marks);
    m_index = index;
    entries_changed();
}

void ListBox::replace_items(std::vector<std::string> items, int index)
{
    m_items = std::move(items);
    m_marks.assign(m_items.size(), false);
    // An index outside the new entries becomes -1 instead of being clamped.
    m_index = index >= 0 && index < count() ? index : -1;
    // Advanced when the contents are replaced or cleared as a whole; adding or removing entries
    // advances only the revision.
    ++m_entries_generation;
    entries_changed();
}

void ListBox::remove_item(int i)
{
    if (i < 0 || i >= count())
        return;
    m_items.erase(m_items.begin() + i);
    m_marks.erase(m_marks.begin() + i);
    // Removing the chosen entry leaves none chosen; the neighbour does not take its place.
    if (m_index == i)
        m_index = -1;
    else if (m_index > i)
        --m_index;
    entries_changed();
}

// Moves the marked entries to the front in order, cuts off the rest and clears the marks. With
// entries 1 and 3 of four marked and index 3, two entries remain and the index becomes 1; an
// unmarked chosen entry loses the selection.
void ListBox::keep_marked_items()
{
    std::size_t kept = 0;
    int index = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!m_marks[i])
            continue;
        if (static_cast<int>(i) == m_index)
            index = static_cast<int>(kept);
        // Skips moving a string onto itself, which could leave it without its text.
        if (kept != i)
            m_items[kept] = std::move(m_items[i]);
        ++kept;
    }
    bool const removed = kept != m_items.size();
    bool const marked = kept > 0;
    // True only for an empty list. With entries but no marks, all of them are removed.
    if (!removed && !marked)
        return;
    m_items.resize(kept);
    m_marks.assign(kept, false);
    m_index = index;
    if (removed)
        entries_changed();
    else
        changed();
}

void ListBox::clear()
{
    if (m_items.empty() && m_index == -1)
        return;
    m_items.clear();
    m_marks.clear();
    m_index = -1;
    ++m_entries_generation;
    entries_changed();
}

void ListBox::set_index(int i)
{
    // -1 is accepted and clears the selection. An unchanged index runs no on_click, unlike
    // choose().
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
    // Runs even when the entry was already chosen, as a second click on it is still a click.
    run_handler(on_click);
    return true;
}

void ListBox::select(int i)
{
    choose(i);
}

void ListBox::mark(int i)
{
    // Marks are toggled by the user only in a multi-select list; set_marked() has no such
    // condition.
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
    // Finishes the line the caller began with dump_common(), then writes one line per entry.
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
