// The order of texts in the user's locale for sorting the contents list: accents among their letters
// ("Größe" among the G's), numbers in names by value ("file2" before "file10").
#pragma once
#include <QCollator>

#include "app/list/ContentsRows.h"

namespace sorvel::ui {

class TQtTextCollation final : public ITextCollation {
public:
    // The system's locale; without one (the "C" locale) the English rules.
    TQtTextCollation();
    std::vector<uint32_t> Ranks(int32_t count, const std::function<std::string(int32_t)>& text) override;

private:
    QCollator m_collator;
};

}  // namespace sorvel::ui
