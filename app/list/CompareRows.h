// The order of the contents list: the key of the sort column read back from the cell text, and the sort
// state that a click on a column header changes.
#pragma once
#include "app/list/ListCells.h"
#include "app/list/LocaleFormat.h"

namespace sorvel {

struct TSortState {
    int Column = colName;
    bool Ascending = true;

    // Every click inverts the direction, whichever column it is on: the first click of a run sorts
    // descending.
    void HeaderClicked(int column) {
        Column = column;
        Ascending = !Ascending;
    }
};

// -1, 0 or 1 by the key of sort.Column (byte-wise text, date-time, unsigned integer or decimal number),
// negated when not ascending. A cell that does not read back as its kind sorts before every one that does.
int CompareRows(const TListRow& row1, const TListRow& row2, const TSortState& sort, const TLocaleFormat& locale);

}  // namespace sorvel
