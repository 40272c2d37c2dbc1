#pragma once
// A list control's entries as a Qt list model, and the view that shows it.
// The view reads the texts the control already holds and converts only the
// rows it paints, so a list of any length is shown at once and costs no copy
// of its entries. All rows have the height of the first (uniform item
// sizes). The view follows the control: sync() brings its rows, marks,
// selection and tooltips in step; what the user does reaches the control
// through its own user actions (control_widget.cpp).

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QListView>
#include <cstdint>
#include <vector>

namespace ui {

class ListBox;

// What a view finds when it takes a control's entries again.
enum class EntriesTaken { Unchanged, Changed, Renewed };

class ListModel final : public QAbstractListModel {
public:
    ListModel(ListBox const& list, QObject* parent);

    int rowCount(QModelIndex const& parent = {}) const override;
    // The entry's text; as tooltip, the whole text of an entry wider than
    // the room the view gives it (a long path shows only its beginning).
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

    // Takes the control's entries afresh when they changed since the last
    // call. Changed: entries were added or removed; Renewed: every entry was
    // replaced at once. Either way the view has lost its selection.
    EntriesTaken take_entries();
    // The control is going (its form unloads): the model shows nothing more.
    void forget_list();
    // The font and the width in pixels that a row has to show its text.
    void set_room(QFont const& font, int width);

private:
    ListBox const* m_list;
    int m_rows = 0;
    std::uint64_t m_revision = 0;
    std::uint64_t m_generation = 0;
    QFontMetrics m_metrics;
    int m_room = 0;
};

class ListView final : public QListView {
public:
    ListView(ListBox const& list, QWidget* parent);

    ListModel& entries() const { return *m_model; }
    // True while sync() changes the view's selection: those changes are the
    // control's own and must not be taken for the user's.
    bool syncing() const { return m_syncing; }
    void sync(ListBox const& list);

private:
    void sync_marks(ListBox const& list, bool reselect);
    void sync_selected_row(ListBox const& list, bool reselect);

    ListModel* m_model;
    bool m_syncing = false;
    // The marks last put into the selection, so unchanged marks cost nothing.
    std::vector<bool> m_applied_marks;
    int m_applied_index = -1;
};

} // namespace ui
