#pragma once
// List boxes and drop-down lists. Entries are numbered from 0.

#include "ui/control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class ListBox : public Control {
public:
    ListBox(Form& form, std::string name, ControlKind kind = ControlKind::ListBox)
        : Control(form, std::move(name), kind)
    {
    }

    // A sorted list keeps its entries in ascending order without regard to letter case.
    bool sorted() const { return m_sorted; }
    void set_sorted(bool s)
    {
        m_sorted = s;
        changed();
    }
    bool multi_select() const { return m_multi_select; }
    void set_multi_select(bool m)
    {
        m_multi_select = m;
        changed();
    }

    int count() const { return static_cast<int>(m_items.size()); }
    std::string const& item(int i) const { return m_items.at(static_cast<std::size_t>(i)); }
    std::vector<std::string> const& items() const { return m_items; }
    std::vector<bool> const& marks() const { return m_marks; }
    // Adds an entry (at its sorted place in a sorted list); returns its index.
    int add_item(std::string);
    // Adds many entries at once, as one add_item each would, in time that
    // grows with the length of the list, not with its square.
    void add_items(std::vector<std::string>);
    void remove_item(int i);
    // Removes every unmarked entry at once and unmarks the ones that stay.
    void keep_marked_items();
    void clear();
    // Counts the changes to the entries (not to the marks or the selection),
    // so that a view of a long list reads it again only when it changed.
    std::uint64_t entries_revision() const { return m_entries_revision; }
    // Counts the times every entry was replaced at once (clear, a new folder):
    // a view starts such a list at its top, and keeps its place otherwise.
    std::uint64_t entries_generation() const { return m_entries_generation; }

    int index() const { return m_index; } // selected entry, -1 none
    void set_index(int);                  // from the program; runs on_click like a selection by the user
    bool marked(int i) const;             // multi-select marks
    void set_marked(int i, bool);
    int marked_count() const;

    // User actions (ignored unless usable, or when i is out of range).
    void select(int i);       // the entry is chosen: index = i, then on_click
    void mark(int i);         // toggles the mark of entry i, index = i, then on_click
    void double_click(int i); // index = i, then on_click and on_double_click

    void dump(std::ostream&) const override;
    std::function<void()> on_click;
    std::function<void()> on_double_click;

protected:
    // Writes " index=N items=N" ending the control's line, then one line per entry.
    void dump_entries(std::ostream&) const;
    // Puts `items` in place of every entry, none marked, `index` selected.
    void replace_items(std::vector<std::string> items, int index);

private:
    void entries_changed();

    std::vector<std::string> m_items;
    std::vector<bool> m_marks;
    int m_index = -1;
    bool m_sorted = false;
    bool m_multi_select = false;
    std::uint64_t m_entries_revision = 0;
    std::uint64_t m_entries_generation = 0;

    // A user's choice of entry i: index = i, then on_click; false when ignored.
    bool choose(int i);
};

class ComboBox final : public ListBox {
public:
    ComboBox(Form& form, std::string name)
        : ListBox(form, std::move(name), ControlKind::ComboBox)
    {
    }
    // The shown text: the selected entry's.
    std::string text() const { return index() >= 0 ? item(index()) : std::string(); }
    void dump(std::ostream&) const override;
};

} // namespace ui
