#include "ui/ContentsList.h"

#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

class TRowItem : public QTreeWidgetItem {
public:
    explicit TRowItem(const TListRow& row) : m_row(row) {
        for (int c = 0; c < kListColumnCount; ++c) {
            setText(c, Q(row.Cells[size_t(c)]));
            if (ListColumns()[size_t(c)].RightAligned) setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    const TListRow& Row() const { return m_row; }

private:
    TListRow m_row;
};

}  // namespace

TContentsList::TContentsList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("ListView1");
    setColumnCount(kListColumnCount);
    QStringList headers;
    for (const auto& c : ListColumns()) headers << c.Header;
    setHeaderLabels(headers);
    for (int c = 0; c < kListColumnCount; ++c) {
        const auto& info = ListColumns()[size_t(c)];
        if (info.Width > 0) header()->resizeSection(c, info.Width);
        if (info.RightAligned) headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    header()->setStretchLastSection(true);
    // The view's own sorting stays off (the logic's comparer orders the rows); switching it off after
    // this point would make the headers unclickable again.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(colName, Qt::AscendingOrder);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QMimeData* TContentsList::MakeDragData() {
    const std::vector<TListRow> rows = SelectedRows();
    if (rows.empty() || !FilesForDrag) return nullptr;
    QList<QUrl> urls;
    for (const std::string& file : FilesForDrag(rows)) urls << QUrl::fromLocalFile(QPath(file));
    if (urls.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void TContentsList::startDrag(Qt::DropActions) {
    QMimeData* data = MakeDragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (QTreeWidgetItem* item = currentItem()) drag->setPixmap(item->icon(colName).pixmap(32, 32));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TContentsList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        OnEnter && !selectedItems().isEmpty()) {
        OnEnter();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TContentsList::AddRow(const TListRow& row, const QIcon& icon) {
    auto* item = new TRowItem(row);
    item->setIcon(colName, icon);
    addTopLevelItem(item);
}

const TListRow& TContentsList::RowAt(int index) const {
    return static_cast<const TRowItem*>(topLevelItem(index))->Row();
}

int TContentsList::SelectedCount() const { return int(selectedItems().size()); }

std::vector<TListRow> TContentsList::SelectedRows() const {
    std::vector<TListRow> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected()) rows.push_back(RowAt(i));
    return rows;
}

void TContentsList::SortRows(const TRowComparer& compare) {
    QTreeWidgetItem* current = currentItem();
    std::vector<std::pair<TRowItem*, bool>> rows;
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* item = topLevelItem(0);
        const bool selected = item->isSelected();
        rows.emplace_back(static_cast<TRowItem*>(takeTopLevelItem(0)), selected);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b) { return compare(a.first->Row(), b.first->Row()) < 0; });
    for (auto& [item, selected] : rows) {
        addTopLevelItem(item);
        item->setSelected(selected);
    }
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void TContentsList::FillPathColumn() {
    int others = 0;
    for (int c = 0; c < colPath; ++c) others += header()->sectionSize(c);
    const int width = viewport()->width() - others;
    if (width > 0) header()->resizeSection(colPath, width);
}

}  // namespace sorvel::ui
