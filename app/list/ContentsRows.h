// The rows of the contents list over the engine's working directory. A row is one item (never the password
// check entry) or, in the folder view, one folder, and its cells are made only when the list shows it, so
// that a million items cost a few bytes each here. The folders are indexed once per refill
// (TFolderIndex); the view is every item (flat) or one folder's children, the folders first. Its order is a
// permutation sorted by a number per entry and column, made when the column is first sorted and kept until
// the view changes: the value of the numeric columns, the rank of the text in the window layer's collation
// (its locale's rules) for the texts. The filter hides rows of the sorted view without sorting anew.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ArchiveEngine.h"
#include "app/list/FolderIndex.h"
#include "app/list/ListCells.h"

namespace sorvel {

struct TSortState {
    int Column = colName;
    bool Ascending = true;

    // A click on another column sorts it ascending; each further click on the same column turns the order.
    void HeaderClicked(int column) {
        Ascending = column == Column ? !Ascending : true;
        Column = column;
    }
};

// The window layer's text order (the user's locale, numbers in names by value).
class ITextCollation {
public:
    virtual ~ITextCollation() = default;
    // The rank of each of count texts in that order, texts that sort as equal sharing one; text(i) is the
    // UTF-8 text of position i, asked for once per position, in order.
    virtual std::vector<uint32_t> Ranks(int32_t count, const std::function<std::string(int32_t)>& text) = 0;
};

class TContentsRows {
public:
    // Makes the row of an item as the list shows it (cells, icon, marks).
    using TRowMaker = std::function<TListRow(const TArchiveItemInfo& item)>;

    TContentsRows(IArchiveEngine& engine, TRowMaker makeRow) : m_engine(engine), m_makeRow(std::move(makeRow)) {}

    // Reads the engine's working directory afresh: one row per item but the password check entry, in the
    // directory's order, and drops the keys of the rows before. The folder view stays in the folder of the
    // same path, or the nearest one above it that is left; the filter stays. The rows are in the
    // directory's order until the next Sort.
    void Fill();
    void Clear();
    // Sorts the rows by sort.Column in its direction; rows with equal keys keep their order. The view is
    // sorted by the state given last from here on, when it changes.
    void Sort(const TSortState& sort, ITextCollation& collation);

    // The view: every item, or one folder's children (the default is every item).
    bool FlatView() const { return m_flat; }
    void SetFlatView(bool flat);
    int32_t CurrentFolder() const { return m_folder; }
    // Shows a folder's children (TFolderIndex::kRoot: the top); an unknown folder shows the top.
    void OpenFolder(int32_t folder);
    const TFolderIndex& FolderTree() const { return m_index; }
    // The folder a row stands for (a folder of the folder view, or a folder entry), -1 for other rows.
    int32_t FolderOfRow(int row) const;
    // Only rows whose name (in the flat view their path and name) holds this text, letters of any case;
    // "" shows every row.
    void SetFilter(const std::string& text);
    const std::string& Filter() const { return m_filterText; }

    int RowCount() const { return int(m_rows.size()); }
    // The row as the list shows it; an empty row when its item is gone (the archive closed under it).
    TListRow Row(int row) const;
    // The item's index in the engine's working directory; -1 for a folder that has no entry of its own.
    int32_t ItemIndex(int row) const;
    // The directory indices a row stands for: its item, or a folder's entry and everything below it.
    void ItemsOfRow(int row, std::vector<int32_t>& indices) const;
    // A row's entry as a place in the view, which a sort or the filter does not change, and back (-1 when
    // the filter hides it).
    int32_t PositionOfRow(int row) const { return m_rows[size_t(row)]; }
    int RowOfPosition(int32_t position) const { return m_rowOf[size_t(position)]; }
    long long Files() const { return m_files; }
    long long Folders() const { return m_folderItems; }

private:
    // The item of a position (false when the engine no longer has it).
    bool ItemOf(int32_t position, TArchiveItemInfo& item) const;
    // The item a view entry shows: an item's own, or a folder's made from the index.
    bool EntryItem(int32_t entry, TArchiveItemInfo& item) const;
    bool EntryIsFolder(int32_t entry) const;
    const std::vector<uint64_t>& Keys(int column, ITextCollation& collation);
    // Makes the view of the current mode and folder, filtered, and sorted by the last sort when asked.
    void MakeView(bool sort);
    void SortView();
    void ApplyFilter();

    IArchiveEngine& m_engine;
    TRowMaker m_makeRow;
    std::vector<int32_t> m_items;  // the directory index of each position
    TFolderIndex m_index;
    bool m_flat = true;
    int32_t m_folder = TFolderIndex::kRoot;
    std::string m_filterText;  // as typed
    std::string m_filter;      // lower case
    // The view's entries: a position (>= 0) or a folder (~folder), and the places in sorted order.
    std::vector<int32_t> m_view;
    std::vector<int32_t> m_sorted;
    std::vector<int32_t> m_rows;   // the place of each row: m_sorted without what the filter hides
    std::vector<int32_t> m_rowOf;  // the row of each place, -1 when hidden
    long long m_files = 0;
    long long m_folderItems = 0;
    std::array<std::vector<uint64_t>, kListColumnCount> m_keys;  // by place, made on first use
    TSortState m_sort;
    ITextCollation* m_collation = nullptr;  // the one of the last sort, for the view's changes
};

}  // namespace sorvel
