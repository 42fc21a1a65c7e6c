// Keys come from the texts the user sees, as the list shows nothing else; the numeric columns are read
// as 64-bit values so that sizes beyond 2 GiB still order correctly.
#include "app/list/CompareRows.h"

#include <charconv>
#include <optional>

#include "app/list/DateTimeText.h"

namespace sorvel {
namespace {

template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareText(const std::string& a, const std::string& b) {
    // std::string compares char_traits<char>, which orders bytes as unsigned char.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<long long> DateKey(const std::string& cell, const TLocaleFormat& locale) {
    if (auto dt = ParseDateTime(cell, locale.ShortDateFormat + " " + locale.LongTimeFormat, locale))
        return dt->OrderKey();
    if (auto dt = ParseDateTime(cell, locale.ShortDateFormat, locale)) return dt->OrderKey();
    return std::nullopt;
}

std::optional<unsigned long long> IntegerKey(const std::string& cell) {
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    if (ec != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
    return v;
}

std::optional<double> RateKey(std::string cell, const TLocaleFormat& locale) {
    for (auto& c : cell)
        if (c == locale.DecimalSeparator) c = '.';
    double v = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    if (ec != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
    return v;
}

// Absent keys first, then by value.
template <typename T>
int OrderOptional(const std::optional<T>& a, const std::optional<T>& b) {
    if (!a || !b) return Order(bool(a), bool(b));
    return Order(*a, *b);
}

}  // namespace

int CompareRows(const TListRow& row1, const TListRow& row2, const TSortState& sort, const TLocaleFormat& locale) {
    const int column = sort.Column >= 0 && sort.Column < kListColumnCount ? sort.Column : colName;
    const std::string& a = row1.Cells[size_t(column)];
    const std::string& b = row2.Cells[size_t(column)];
    int result = 0;
    switch (column) {
        case colModified: result = OrderOptional(DateKey(a, locale), DateKey(b, locale)); break;
        case colSize:
        case colPacked: result = OrderOptional(IntegerKey(a), IntegerKey(b)); break;
        case colRate: result = OrderOptional(RateKey(a, locale), RateKey(b, locale)); break;
        default: result = CompareText(a, b); break;
    }
    return sort.Ascending ? result : -result;
}

}  // namespace sorvel
