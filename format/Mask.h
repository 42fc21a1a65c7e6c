// TMask: a compiled wildcard mask for names of files on disk. "*" matches any run of characters, "?"
// one character, anything else itself; letters compare without regard to ASCII case only. A multi-byte
// UTF-8 character is one item and one character for "?".
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

class TMask {
public:
    // Throws EDZVPlainError "'<mask>' is an invalid mask at (<position>)" when more than 30 items follow
    // a "*"; the position counts characters from 1 (the mask's length + 1 for the end of the name).
    explicit TMask(std::string_view Mask);

    // True when the items consume the whole name.
    bool MatchName(std::string_view Name) const;

private:
    enum class TKind : uint8_t { Literal, AnyOne, MultiByteLiteral };
    struct TItem {
        bool AfterStar = false;
        TKind Kind = TKind::Literal;
        // Literal: the single-byte character, ASCII upper-cased (0 for the end-of-name item);
        // MultiByteLiteral: the code point of the UTF-8 character.
        char32_t Char = 0;
    };
    static constexpr int kMaxStarItems = 30;

    bool ItemMatches(const TItem& item, char32_t c) const;

    std::vector<TItem> m_items;  // the last one is the end-of-name item
};

// Compiles Mask and matches Name against it. Throws as TMask's constructor does.
bool MaskMatchesName(std::string_view Name, std::string_view Mask);

}  // namespace sorvel
