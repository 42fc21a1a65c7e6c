// ListView1: the contents list with its seven columns, a view over the logic's rows (TContentsRows). The
// model keeps no copy of an item: a row's cells are made when the view paints it, so that opening and
// sorting a million items costs what the logic's keys cost, not a widget per row.
#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "app/WindowLayer.h"

namespace sorvel::ui {

class TContentsModel final : public QAbstractTableModel {
public:
    explicit TContentsModel(QObject* parent) : QAbstractTableModel(parent) {}

    void Bind(TContentsRows& rows) { m_rows = &rows; }
    // No rows from here on (the logic that owns them is going).
    void Unbind();
    // The icon of a row (its icon index, with the mark of an encrypted item).
    std::function<QIcon(const TListRow& row)> IconOf;

    // The brackets of the logic's changes (IWindowLayer's ListBegin/End...).
    void BeginReset();
    void EndReset();
    void BeginReorder();
    void EndReorder();
    // The row as the logic makes it (the last one asked for is kept: a painted row asks for every cell).
    const TListRow& Row(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TContentsRows* m_rows = nullptr;
    mutable int m_cachedRow = -1;
    mutable TListRow m_cached;
    // The persistent indexes (selection, current row) across a reorder, by their items' positions.
    QModelIndexList m_saved;
    std::vector<int32_t> m_savedPositions;
};

class TContentsList : public QTreeView {
public:
    explicit TContentsList(QWidget* parent);

    TContentsModel* Model() const { return m_model; }
    // Dragging rows out: gives the files that stand for the rows (extracted for the drag), or none.
    std::function<std::vector<std::string>(const std::vector<int>& rows)> FilesForDrag;
    // Enter on a row: the double-click action (a folder opens).
    std::function<void()> OnEnter;
    // Backspace: up one folder.
    std::function<void()> OnBack;
    // The payload a drag of the selected rows carries: the extracted files as a URI list (what file
    // managers take), or nullptr when there is nothing to offer.
    QMimeData* MakeDragData();

    int RowCount() const { return m_model->rowCount(); }
    const TListRow& RowAt(int row) const { return m_model->Row(row); }
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    int SelectedCount() const { return int(SelectedRows().size()); }
    // Where a row is shown, in the viewport.
    QRect RowRect(int row) const;
    void FillPathColumn();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TContentsModel* m_model;
};

}  // namespace sorvel::ui
