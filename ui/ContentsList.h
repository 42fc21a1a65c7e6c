// ListView1: the contents list with its seven columns. Rows keep the cells they were made from, and
// sorting uses the application's comparer, so that the order is the one the logic defines.
#pragma once
#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/WindowLayer.h"

namespace sorvel::ui {

class TContentsList : public QTreeWidget {
public:
    explicit TContentsList(QWidget* parent);

    // Dragging rows out: gives the files that stand for the rows (extracted for the drag), or none.
    std::function<std::vector<std::string>(const std::vector<TListRow>& rows)> FilesForDrag;
    // Enter on a row: the double-click action.
    std::function<void()> OnEnter;
    // The payload a drag of the selected rows carries: the extracted files as a URI list (what file
    // managers take), or nullptr when there is nothing to offer.
    QMimeData* MakeDragData();

    void AddRow(const TListRow& row, const QIcon& icon);
    // Stable sort by the comparer; the selection and the current row stay on their rows.
    void SortRows(const TRowComparer& compare);
    const TListRow& RowAt(int index) const;
    int SelectedCount() const;
    // The selected rows from top to bottom.
    std::vector<TListRow> SelectedRows() const;
    void FillPathColumn();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace sorvel::ui
