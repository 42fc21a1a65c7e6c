/*
 * Adapts TContentsRows to Qt's model/view. The model keeps only a pointer to the rows given to
 * Bind and builds a row's cells on demand, caching the last row built; every change bracket clears
 * that cache. A reorder saves each persistent index as its item's position before the logic sorts
 * and maps it to the item's new row afterwards, so the selection and the current row follow their
 * items. The view adds multi-row selection, Enter and Backspace handling, and dragging rows out as
 * local file URLs from FilesForDrag.
 */
#include "ui/ContentsList.h"

#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "ui/QtText.h"

namespace sorvel::ui {

void TContentsModel::Unbind() {
    beginResetModel();
    // With no rows bound, rowCount is 0, so the view shows nothing after this reset.
    m_rows = nullptr;
    m_cachedRow = -1;
    endResetModel();
}

void TContentsModel::BeginReset() {
    beginResetModel();
    // The cache is dropped in both brackets because a row number may name a different item after
    // the change.
    m_cachedRow = -1;
}

void TContentsModel::EndReset() {
    m_cachedRow = -1;
    endResetModel();
}

void TContentsModel::BeginReorder() {
    // The selection model keeps its rows as persistent indexes from here on (one per selected row with a
    // vertical sort), so only they and the current row are carried over, not every row of the list.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_saved = persistentIndexList();
    m_savedPositions.clear();
    for (const QModelIndex& index : m_saved)
        m_savedPositions.push_back(index.isValid() && m_rows ? m_rows->PositionOfRow(index.row()) : -1);
    m_cachedRow = -1;
}

void TContentsModel::EndReorder() {
    QModelIndexList moved;
    moved.reserve(m_saved.size());
    for (qsizetype i = 0; i < m_saved.size(); ++i) {
        const int32_t position = m_savedPositions[size_t(i)];
        // A saved -1 becomes an invalid index, which drops that entry. Example: a selected item at
        // row 5 has position 17; if RowOfPosition(17) gives 2 after the sort, the index moves to
        // row 2 in the same column.
        moved.push_back(position < 0 ? QModelIndex()
                                     : index(m_rows->RowOfPosition(position), m_saved[i].column()));
    }
    changePersistentIndexList(m_saved, moved);
    m_saved.clear();
    m_savedPositions.clear();
    m_cachedRow = -1;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const TListRow& TContentsModel::Row(int row) const {
    // Painting a row asks data() for every column and role; only the first call for a row builds
    // it, and the rest read the cache.
    if (row != m_cachedRow) {
        // With nothing bound, an empty row is cached; m_cached and m_cachedRow are mutable because
        // this method is const.
        m_cached = m_rows ? m_rows->Row(row) : TListRow();
        m_cachedRow = row;
    }
    return m_cached;
}

int TContentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_rows ? 0 : m_rows->RowCount();
}

int TContentsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kListColumnCount; }

QVariant TContentsModel::data(const QModelIndex& index, int role) const {
    // A row at or past the count gives an empty value instead of asking the logic.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int column = index.column();
    switch (role) {
        // Cells is indexed by column; columnCount keeps the column below kListColumnCount.
        case Qt::DisplayRole: return Q(Row(index.row()).Cells[size_t(column)]);
        case Qt::DecorationRole:
            if (column == colName && IconOf) return IconOf(Row(index.row()));
            return {};
        case Qt::TextAlignmentRole:
            if (ListColumns()[size_t(column)].RightAligned) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            // Only the name column carries the "Encrypted" text, both as a tooltip and for screen
            // readers.
            if (column == colName && Row(index.row()).Encrypted) return QString("Encrypted");
            return {};
        default: return {};
    }
}

QVariant TContentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kListColumnCount) return {};
    if (role == Qt::DisplayRole) return QString(ListColumns()[size_t(section)].Header);
    if (role == Qt::TextAlignmentRole && ListColumns()[size_t(section)].RightAligned)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TContentsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Rows can be selected and dragged but never edited or expanded.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

TContentsList::TContentsList(QWidget* parent) : QTreeView(parent), m_model(new TContentsModel(this)) {
    setObjectName("ListView1");
    setModel(m_model);
    for (int c = 0; c < kListColumnCount; ++c)
        if (const int width = ListColumns()[size_t(c)].Width; width > 0) header()->resizeSection(c, width);
    header()->setStretchLastSection(true);
    // The view never sorts by itself: the logic's keys order the rows, and a header click goes to it.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    // The indicator is set by hand, since the view does no sorting of its own.
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(colName, Qt::AscendingOrder);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

std::vector<int> TContentsList::SelectedRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    // Ranges can overlap or come in any order, hence the sort and dedupe below: ranges 4-6 and 2-3
    // give {2, 3, 4, 5, 6}.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QRect TContentsList::RowRect(int row) const {
    const QRect first = visualRect(m_model->index(row, 0));
    // Joining the first and last column's rectangles gives the whole row's width.
    return first.united(visualRect(m_model->index(row, kListColumnCount - 1)));
}

QMimeData* TContentsList::MakeDragData() {
    const std::vector<int> rows = SelectedRows();
    // No selection, no callback or no files from it all mean no drag.
    if (rows.empty() || !FilesForDrag) return nullptr;
    QList<QUrl> urls;
    for (const std::string& file : FilesForDrag(rows)) urls << QUrl::fromLocalFile(QPath(file));
    if (urls.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// The offered actions are ignored: a drag always copies, and no data means no drag at all.
void TContentsList::startDrag(Qt::DropActions) {
    QMimeData* data = MakeDragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (const QModelIndex current = currentIndex(); current.isValid())
        drag->setPixmap(m_model->data(current.siblingAtColumn(colName), Qt::DecorationRole).value<QIcon>().pixmap(32, 32));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TContentsList::keyPressEvent(QKeyEvent* event) {
    // Enter is taken only with no modifier and at least one selected row; otherwise the tree view
    // handles it as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        OnEnter && selectionModel() && selectionModel()->hasSelection()) {
        OnEnter();
        return;
    }
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier && OnBack) {
        OnBack();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TContentsList::FillPathColumn() {
    int others = 0;
    // The path column gets what the viewport has left after the columns before it: for a viewport
    // of 900 with 700 used, its width becomes 200. It is left as it is when nothing is left.
    for (int c = 0; c < colPath; ++c) others += header()->sectionSize(c);
    const int width = viewport()->width() - others;
    if (width > 0) header()->resizeSection(colPath, width);
}

}  // namespace sorvel::ui
