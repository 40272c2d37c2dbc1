/*
 * Feeds a list control's entries to a Qt view and pushes the control's selection into that view.
 * The model keeps a row count and a revision number, and reads each text from the control only
 * when the view asks for it. ListView::sync() first retakes the entries if the revision moved,
 * then reapplies marks or the selected row, because a model reset drops the selection. The applied
 * marks and index are remembered so that an unchanged state is skipped.
 */
#include "ui/qt/list_model.h"

#include "ui/list_controls.h"

#include <QItemSelection>
#include <QScrollBar>
#include <utility>

namespace ui {

namespace {

QString qtext(std::string const& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The marked rows as runs of neighbours, one selection range each.
QItemSelection selection_of(QAbstractItemModel const& model, std::vector<bool> const& marks)
{
    // Marks 1,1,0,1 give two ranges, rows 0 to 1 and row 3. Marks beyond the model's row count are
    // ignored.
    QItemSelection selection;
    int const rows = std::min(model.rowCount(), static_cast<int>(marks.size()));
    for (int row = 0; row < rows;) {
        if (!marks[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < rows && marks[static_cast<std::size_t>(last + 1)])
            ++last;
        selection.select(model.index(row, 0), model.index(last, 0));
        row = last + 1;
    }
    return selection;
}

} // namespace

ListModel::ListModel(ListBox const& list, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(&list)
    , m_rows(list.count())
    , m_revision(list.entries_revision())
    , m_generation(list.entries_generation())
    , m_metrics(QFont())
{
}

int ListModel::rowCount(QModelIndex const& parent) const
{
    // The list is flat, so a valid parent has no children. The count is the one last announced to
    // the view, which may differ from the control's until take_entries() runs.
    return parent.isValid() || !m_list ? 0 : m_rows;
}

QVariant ListModel::data(QModelIndex const& index, int role) const
{
    // The control may have changed since the view last took its entries.
    if (!m_list || !index.isValid() || index.row() >= m_rows || index.row() >= m_list->count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return qtext(m_list->item(index.row()));
    case Qt::ToolTipRole: {
        QString text = qtext(m_list->item(index.row()));
        if (m_metrics.horizontalAdvance(text) > m_room)
            return text;
        return {};
    }
    default:
        return {};
    }
}

EntriesTaken ListModel::take_entries()
{
    if (!m_list || m_list->entries_revision() == m_revision)
        return EntriesTaken::Unchanged;
    // Compared before m_generation is overwritten below, or every change would look like Changed.
    bool renewed = m_list->entries_generation() != m_generation;
    beginResetModel();
    m_rows = m_list->count();
    m_revision = m_list->entries_revision();
    m_generation = m_list->entries_generation();
    endResetModel();
    return renewed ? EntriesTaken::Renewed : EntriesTaken::Changed;
}

void ListModel::forget_list()
{
    beginResetModel();
    // With the pointer null, rowCount(), data() and take_entries() all return early, so the
    // control is not read again.
    m_list = nullptr;
    m_rows = 0;
    endResetModel();
}

void ListModel::set_room(QFont const& font, int width)
{
    m_metrics = QFontMetrics(font);
    m_room = width;
}

ListView::ListView(ListBox const& list, QWidget* parent)
    : QListView(parent)
    , m_model(new ListModel(list, this))
{
    setUniformItemSizes(true);
    setModel(m_model);
}

void ListView::sync(ListBox const& list)
{
    m_syncing = true;
    auto mode = list.multi_select() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection;
    bool reselect = false;
    if (selectionMode() != mode) {
        setSelectionMode(mode);
        reselect = true;
    }
    m_model->set_room(font(), contentsRect().width() - 2 * spacing() - 4);
    // Read before take_entries(), whose reset can move the scroll position.
    int scrolled = verticalScrollBar()->value();
    EntriesTaken taken = m_model->take_entries();
    if (taken == EntriesTaken::Changed) {
        // Entries added or removed: the view keeps its place in the list.
        executeDelayedItemsLayout();
        verticalScrollBar()->setValue(scrolled);
    }
    // A new model state has no selection: the control's is put back whole.
    reselect = reselect || taken != EntriesTaken::Unchanged;
    // Kept because both branches below overwrite m_applied_index, and the scroll test needs the
    // earlier value.
    int old_index = m_applied_index;
    if (list.multi_select())
        sync_marks(list, reselect);
    else
        sync_selected_row(list, reselect);
    // A selection made by the program is scrolled into view, as the user's own is.
    if (list.index() >= 0 && list.index() != old_index)
        scrollTo(m_model->index(list.index(), 0));
    m_syncing = false;
}

void ListView::sync_marks(ListBox const& list, bool reselect)
{
    if (reselect || list.marks() != m_applied_marks) {
        selectionModel()->select(selection_of(*m_model, list.marks()), QItemSelectionModel::ClearAndSelect);
        m_applied_marks = list.marks();
    }
    if (reselect || list.index() != m_applied_index) {
        // NoUpdate moves only the current row and leaves the marks just selected alone. An index
        // of -1 yields an invalid model index, which means no current row.
        selectionModel()->setCurrentIndex(m_model->index(list.index(), 0), QItemSelectionModel::NoUpdate);
        m_applied_index = list.index();
    }
}

void ListView::sync_selected_row(ListBox const& list, bool reselect)
{
    if (!reselect && list.index() == m_applied_index)
        return;
    // Marks are not tracked in single selection, so the remembered ones are dropped.
    m_applied_marks.clear();
    if (list.index() >= 0) {
        selectionModel()->setCurrentIndex(m_model->index(list.index(), 0), QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_applied_index = list.index();
}

} // namespace ui
