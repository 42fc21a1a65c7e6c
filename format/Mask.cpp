#include "format/Mask.h"

#include <cstdio>

#include "format/Errors.h"
#include "platform/TextCase.h"

namespace sorvel {

namespace {

char32_t AsciiUpper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }

// A byte that is no UTF-8 character decodes to U+DC80..U+DCFF; it and ASCII are single-byte characters.
bool IsSingleByte(char32_t c) { return c < 0x80 || (c >= 0xDC80 && c <= 0xDCFF); }

std::string InvalidMaskText(std::string_view mask, size_t position) {
    std::string text(mask.size() + 48, '\0');
    const int length = std::snprintf(text.data(), text.size(), "'%.*s' is an invalid mask at (%zu)",
                                     int(mask.size()), mask.data(), position);
    text.resize(size_t(length));
    return text;
}

}  // namespace

TMask::TMask(std::string_view Mask) {
    const std::u32string chars = DecodeUtf8(Mask);
    bool afterStar = false;
    int starItems = 0;
    auto append = [&](TItem item, size_t position) {
        item.AfterStar = afterStar;
        afterStar = false;
        if (item.AfterStar && ++starItems > kMaxStarItems) throw EDZVPlainError(InvalidMaskText(Mask, position));
        m_items.push_back(item);
    };
    m_items.reserve(chars.size() + 1);
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'*') {
            afterStar = true;
        } else if (c == U'?') {
            // "?" right after "*" adds nothing: "*?" matches what "*" matches.
            if (!afterStar) append({false, TKind::AnyOne, 0}, i + 1);
        } else if (IsSingleByte(c)) {
            append({false, TKind::Literal, AsciiUpper(c)}, i + 1);
        } else {
            append({false, TKind::MultiByteLiteral, c}, i + 1);
        }
    }
    append({false, TKind::Literal, 0}, chars.size() + 1);
}

bool TMask::ItemMatches(const TItem& item, char32_t c) const {
    switch (item.Kind) {
        case TKind::AnyOne: return true;
        case TKind::Literal: return AsciiUpper(c) == item.Char;
        case TKind::MultiByteLiteral: return c == item.Char;
    }
    return false;
}

// Backtracking only to the most recent "*" gives the same answer as retrying every earlier one, in
// time bounded by name length times item count (a chain of "*a*a*a..." cannot make it explode).
bool TMask::MatchName(std::string_view Name) const {
    const std::u32string name = DecodeUtf8(Name);
    const size_t last = m_items.size() - 1;
    size_t p = 0, j = 0;
    size_t starItem = SIZE_MAX, starPos = 0;
    for (;;) {
        const TItem& item = m_items[j];
        if (item.AfterStar && starItem != j) {
            starItem = j;
            starPos = p;
        }
        if (j == last) {
            if (p == name.size()) return true;
        } else if (p < name.size() && ItemMatches(item, name[p])) {
            ++p;
            ++j;
            continue;
        }
        // Let the last "*" take one more character and try again from its item.
        if (starItem == SIZE_MAX || starPos >= name.size()) return false;
        p = ++starPos;
        j = starItem;
    }
}

bool MaskMatchesName(std::string_view Name, std::string_view Mask) { return TMask(Mask).MatchName(Name); }

}  // namespace sorvel
