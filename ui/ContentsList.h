// ListView1: the contents list with its seven columns. Rows keep the cells they were made from, and
// sorting uses the application's comparer, so that the order is the one the logic defines.
#pragma once
#include <QIcon>
#include <QTreeWidget>
#include <vector>

#include "app/WindowLayer.h"

namespace sorvel::ui {

class TContentsList : public QTreeWidget {
public:
    explicit TContentsList(QWidget* parent);

    void AddRow(const TListRow& row, const QIcon& icon);
    // Stable sort by the comparer; the selection and the current row stay on their rows.
    void SortRows(const TRowComparer& compare);
    const TListRow& RowAt(int index) const;
    int SelectedCount() const;
    // The selected rows from top to bottom.
    std::vector<TListRow> SelectedRows() const;
    void FillPathColumn();
};

}  // namespace sorvel::ui
