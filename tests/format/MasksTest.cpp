// The two wildcard matchers and the item selection rule, as one table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/Errors.h"
#include "format/ItemSelection.h"
#include "format/Mask.h"
#include "format/WildcardMatch.h"

using namespace sorvel;

namespace {

enum class TMatcher {
    Mask,            // MaskMatchesName(name, mask)
    Wildcard,        // WildcardMatch(name, mask, true), default case rules
    WildcardTurkish, // WildcardMatch(name, mask, true), Turkish case rules
    WildcardExact,   // WildcardMatch(name, mask, false)
    Search,          // ItemMatchesMasks with the search mask
    Engine,          // ItemMatchesMasks with FileMasks and ExclusionMasks
};

struct TCase {
    TMatcher matcher;
    std::string name;
    std::string mask;  // Engine: unused
    bool expected;
    std::vector<std::string> fileMasks = {};
    std::vector<std::string> exclusionMasks = {};
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

bool Matches(const TCase& c) {
    switch (c.matcher) {
        case TMatcher::Mask: return MaskMatchesName(c.name, c.mask);
        case TMatcher::Wildcard: return WildcardMatch(c.name, c.mask, true, TCaseRules::Default);
        case TMatcher::WildcardTurkish: return WildcardMatch(c.name, c.mask, true, TCaseRules::Turkish);
        case TMatcher::WildcardExact: return WildcardMatch(c.name, c.mask, false);
        case TMatcher::Search: return ItemMatchesMasks(c.name, {false, c.mask, {}, {}});
        case TMatcher::Engine: return ItemMatchesMasks(c.name, {true, {}, c.fileMasks, c.exclusionMasks});
    }
    return false;
}

}  // namespace

TEST(Masks, EdgeCases) {
    using M = TMatcher;
    const std::string manyA(300, 'a');
    const TCase cases[] = {
        // TMask
        {M::Mask, "Readme.TXT", "*.txt", true},
        {M::Mask, "a.txt", "a.tx?", true},
        {M::Mask, "a.tx", "a.tx?", false},
        {M::Mask, "x.txt", "*?.txt", true},
        {M::Mask, ".txt", "*?.txt", true},   // "?" after "*" is dropped
        {M::Mask, ".txt", "*??.txt", true},
        {M::Mask, "[a].txt", "[a].txt", true},
        {M::Mask, "a.txt", "[a].txt", false}, // "[" is a literal
        {M::Mask, "\xC3\x84" "BC", "\xC3\xA4" "bc", false},  // ÄBC / äbc: no folding above ASCII
        {M::Mask, "\xC3\x84" "BC", "\xC3\x84" "bc", true},
        {M::Mask, "abc", "", false},
        {M::Mask, "", "", true},
        {M::Mask, "", "*", true},
        {M::Mask, "abc", "a*", true},
        {M::Mask, "a", "a**", true},
        {M::Mask, "ab", "a*b*c", false},
        {M::Mask, "abcbc", "a*bc", true},
        {M::Mask, "a?c", "a?c", true},
        {M::Mask, manyA, Repeat("*a", 29) + "*b", false},  // backtracking stays polynomial
        {M::Mask, Repeat("a", 30), Repeat("*a", 30), true},
        // WildcardMatch
        {M::Wildcard, "\xC3\x84" "BC", "\xC3\xA4" "bc", true},  // Western European letters fold
        {M::Wildcard, "noext", "*.*", true},
        {M::Wildcard, "abc", "a*", true},
        {M::Wildcard, "a", "a**", false},     // the empty rest is never tried for a "*"
        {M::Wildcard, "ab", "a**", true},
        {M::Wildcard, "a", "a*", true},
        {M::Wildcard, "", "*", true},
        {M::Wildcard, "", "**", false},
        {M::Wildcard, "a", "a*?", false},
        {M::Wildcard, "ab", "a*?", true},
        {M::Wildcard, "a.b.c", "*.c", true},
        {M::Wildcard, "abcbd", "a*b?", true},
        {M::Wildcard, "a*b", "a\\*b", false},
        {M::Wildcard, "a?b", "a?b", true},
        {M::Wildcard, "[a].txt", "[A].TXT", true},
        {M::Wildcard, "a.txt", "[a].txt", false},
        {M::Wildcard, manyA, Repeat("*a", 29) + "*b", false},
        {M::WildcardExact, "ABC", "abc", false},
        {M::WildcardExact, "noext", "*.*", true},
        // UTF-8: one multi-byte character is one character for "?" and one mask item
        {M::Mask, "\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt", true},   // 日本.txt
        {M::Mask, "\xE6\x97\xA5\xE6\x9C\xAC.txt", "?.txt", false},
        {M::Mask, "\xE6\x97\xA5\xE6\x9C\xAC.txt", "*\xE6\x9C\xAC.TXT", true},
        {M::Mask, "\xC4.txt", "?.txt", true},                        // a stray byte is one character
        {M::Wildcard, "\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt", true},
        {M::Wildcard, "\xE6\x97\xA5\xE6\x9C\xAC.txt", "???.txt", false},
        {M::Wildcard, "\xF0\x9F\x98\x80", "?", true},                // a 4-byte character
        {M::Wildcard, "\xCE\x91\xCE\x92\xCE\x93.txt", "\xCE\xB1\xCE\xB2\xCE\xB3.*", true},  // ΑΒΓ / αβγ
        {M::Wildcard, "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD0\xA0\xD0\x98", true},      // При / пРИ
        {M::WildcardExact, "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD0\xA0\xD0\x98", false},
        {M::Wildcard, "\xC4", "\xC3\xA4", false},                   // a stray byte is not "Ä"
        // Turkish pairs: i with İ, ı with I
        {M::WildcardTurkish, "D\xC4\xB0Z\xC4\xB0N", "dizin", true},  // DİZİN
        {M::WildcardTurkish, "DIZIN", "dizin", false},
        {M::WildcardTurkish, "DIZIN", "d\xC4\xB1z\xC4\xB1n", true},  // dızın
        {M::WildcardTurkish, "File.TXT", "f?le.txt", true},
        {M::Wildcard, "DIZIN", "dizin", true},
        // Item selection
        {M::Engine, "tmp/x.doc", "", false, {"*.doc"}, {"tmp\\*"}},
        {M::Engine, "docs/x.doc", "", true, {"*.doc"}, {"tmp\\*"}},
        {M::Engine, "docs/x.doc", "", false, {}, {}},                // empty FileMasks: nothing
        {M::Engine, "docs/x.doc", "", false, {""}, {}},
        {M::Engine, "docs/x.doc", "", true, {"*.txt", "DOCS\\*"}, {""}},
        {M::Search, "dir/sub/file.txt", "*.txt", true},              // by the name part
        {M::Search, "dir/file.txt", "dir/*.txt", true},
        {M::Search, "other/file.txt", "dir/*.txt", false},
        {M::Search, "dir/sub/", "sub", true},                        // a directory, trailing "/" removed
        {M::Search, "dir/sub/", "dir/sub", true},
        // A POSIX name holding "\\" is found by the mask that names it (a mask's "\\" is read as "/").
        {M::Search, "odd/back\\slash.txt", "odd/back/slash.txt", true},
        {M::Search, "odd\\dir/in\\x", "odd/dir/in/x", true},
        {M::Search, "odd\\dir/in\\x", "*.txt", false},
        {M::Search, "file.txt", "", false},                          // an empty mask selects nothing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "matcher " << int(c.matcher) << ": '" << c.name << "' / '" << c.mask << "'");
        EXPECT_EQ(Matches(c), c.expected);
    }
}

TEST(Masks, MoreThanThirtyStarItemsAreInvalid) {
    struct Row { std::string mask; std::string position; };
    const Row rows[] = {
        {Repeat("*a", 31), "62"},                     // the 31st "*"-led item is the last "a"
        {Repeat("*a", 30) + "*", "62"},               // the end of the name is the 31st
        {Repeat("**?a", 31) + "bc", "124"},
        {Repeat("*\xC3\xA9", 31), "62"},              // positions count characters, not bytes
    };
    for (const Row& r : rows) {
        try {
            TMask mask(r.mask);
            ADD_FAILURE() << r.mask << " was accepted";
        } catch (const EDZVPlainError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + r.mask + "' is an invalid mask at (" + r.position + ")");
        }
    }
    EXPECT_THROW(MaskMatchesName("a", Repeat("*a", 31)), EDZVPlainError);
    EXPECT_NO_THROW(TMask(Repeat("*a", 30)));
}
