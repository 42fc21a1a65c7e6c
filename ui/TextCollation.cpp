#include "ui/TextCollation.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace sorvel::ui {
namespace {

QLocale CollationLocale() {
    const QLocale system;
    return system.language() == QLocale::C ? QLocale(QLocale::English) : system;
}

}  // namespace

TQtTextCollation::TQtTextCollation() : m_collator(CollationLocale()) {
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

std::vector<uint32_t> TQtTextCollation::Ranks(int32_t count, const std::function<std::string(int32_t)>& text) {
    // One key per run of equal texts: the items of one folder mostly follow each other, so a column of paths
    // needs few keys. The keys are let go once the ranks are known; the list keeps four bytes a row.
    std::vector<uint32_t> keyOf(static_cast<size_t>(count));
    std::vector<QCollatorSortKey> keys;
    std::string previous;
    for (int32_t i = 0; i < count; ++i) {
        std::string t = text(i);
        if (keys.empty() || t != previous) {
            keys.push_back(m_collator.sortKey(QString::fromUtf8(t.data(), qsizetype(t.size()))));
            previous = std::move(t);
        }
        keyOf[size_t(i)] = uint32_t(keys.size() - 1);
    }
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<uint32_t> rankOfKey(keys.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0) ++rank;
        rankOfKey[order[i]] = rank;
    }
    for (uint32_t& k : keyOf) k = rankOfKey[k];
    return keyOf;
}

}  // namespace sorvel::ui
