// The rows of the contents list over the engine's working directory. A row is one item (never the password
// check entry) and its cells are made only when the list shows it, so that a million items cost a few bytes
// each here. The order is a permutation of the rows, sorted by a number per row and column, made when the
// column is first sorted and kept until the next refill: the value of the numeric columns, the rank of the
// text in the window layer's collation (its locale's rules) for the texts.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ArchiveEngine.h"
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
    // directory's order, and drops the keys of the rows before.
    void Fill();
    void Clear();
    // Sorts the rows by sort.Column in its direction; rows with equal keys keep their order.
    void Sort(const TSortState& sort, ITextCollation& collation);

    int RowCount() const { return int(m_order.size()); }
    // The row as the list shows it; an empty row when its item is gone (the archive closed under it).
    TListRow Row(int row) const;
    // The item's index in the engine's working directory.
    int32_t ItemIndex(int row) const { return m_items[size_t(m_order[size_t(row)])]; }
    // A row's item as a position in the refill order, which a sort does not change, and back.
    int32_t PositionOfRow(int row) const { return m_order[size_t(row)]; }
    int RowOfPosition(int32_t position) const { return m_rowOf[size_t(position)]; }
    long long Files() const { return m_files; }
    long long Folders() const { return m_folders; }

private:
    // The item of a position (false when the engine no longer has it).
    bool ItemOf(int32_t position, TArchiveItemInfo& item) const;
    const std::vector<uint64_t>& Keys(int column, ITextCollation& collation);

    IArchiveEngine& m_engine;
    TRowMaker m_makeRow;
    std::vector<int32_t> m_items;  // the directory index of each position
    std::vector<int32_t> m_order;  // the position of each row
    std::vector<int32_t> m_rowOf;  // the row of each position
    long long m_files = 0;
    long long m_folders = 0;
    std::array<std::vector<uint64_t>, kListColumnCount> m_keys;  // by position, made on first use
};

}  // namespace sorvel
