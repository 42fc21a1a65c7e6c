// UTF-8 decoding and the simple upper-case mapping of Unicode, with the Turkish rule for dotted i.
#include "platform/TextCase.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace sorvel {

namespace {

// Runs of code points that map to cp + Delta: every code point of [First, Last] (Stride 1) or every
// second one from First (Stride 2). The simple upper-case mappings of Unicode 14 (where a letter's
// upper case is several characters, as for U+00DF, the letter maps to itself; a letter with a
// subscript iota takes its title-case form, as Unicode's simple mapping does).
struct TCaseRun {
    // First code point of the run; the runs are kept sorted by it for the binary search in
    // UpperCase.
    char32_t First;
    char32_t Last;
    int32_t Delta;
    // With 2, only code points an even distance from First map; the ones between keep their value.
    uint8_t Stride;
};

// Sorted, non-overlapping runs; UpperCase finds the one run that can hold a code point by binary
// search on First.
constexpr TCaseRun kUpperRuns[] = {
    {0x0061, 0x007A, -32, 1}, {0x00B5, 0x00B5, 743, 1}, {0x00E0, 0x00F6, -32, 1}, {0x00F8, 0x00FE, -32, 1},
    {0x00FF, 0x00FF, 121, 1}, {0x0101, 0x012F, -1, 2}, {0x0131, 0x0131, -232, 1}, {0x0133, 0x0137, -1, 2},
    {0x013A, 0x0148, -1, 2}, {0x014B, 0x0177, -1, 2}, {0x017A, 0x017E, -1, 2}, {0x017F, 0x017F, -300, 1},
    {0x0180, 0x0180, 195, 1}, {0x0183, 0x0185, -1, 2}, {0x0188, 0x0188, -1, 1}, {0x018C, 0x018C, -1, 1},
    {0x0192, 0x0192, -1, 1}, {0x0195, 0x0195, 97, 1}, {0x0199, 0x0199, -1, 1}, {0x019A, 0x019A, 163, 1},
    {0x019E, 0x019E, 130, 1}, {0x01A1, 0x01A5, -1, 2}, {0x01A8, 0x01A8, -1, 1}, {0x01AD, 0x01AD, -1, 1},
    {0x01B0, 0x01B0, -1, 1}, {0x01B4, 0x01B6, -1, 2}, {0x01B9, 0x01B9, -1, 1}, {0x01BD, 0x01BD, -1, 1},
    {0x01BF, 0x01BF, 56, 1}, {0x01C5, 0x01C5, -1, 1}, {0x01C6, 0x01C6, -2, 1}, {0x01C8, 0x01C8, -1, 1},
    {0x01C9, 0x01C9, -2, 1}, {0x01CB, 0x01CB, -1, 1}, {0x01CC, 0x01CC, -2, 1}, {0x01CE, 0x01DC, -1, 2},
    {0x01DD, 0x01DD, -79, 1}, {0x01DF, 0x01EF, -1, 2}, {0x01F2, 0x01F2, -1, 1}, {0x01F3, 0x01F3, -2, 1},
    {0x01F5, 0x01F5, -1, 1}, {0x01F9, 0x021F, -1, 2}, {0x0223, 0x0233, -1, 2}, {0x023C, 0x023C, -1, 1},
    {0x023F, 0x0240, 10815, 1}, {0x0242, 0x0242, -1, 1}, {0x0247, 0x024F, -1, 2}, {0x0250, 0x0250, 10783, 1},
    {0x0251, 0x0251, 10780, 1}, {0x0252, 0x0252, 10782, 1}, {0x0253, 0x0253, -210, 1}, {0x0254, 0x0254, -206, 1},
    {0x0256, 0x0257, -205, 1}, {0x0259, 0x0259, -202, 1}, {0x025B, 0x025B, -203, 1}, {0x025C, 0x025C, 42319, 1},
    {0x0260, 0x0260, -205, 1}, {0x0261, 0x0261, 42315, 1}, {0x0263, 0x0263, -207, 1}, {0x0265, 0x0265, 42280, 1},
    {0x0266, 0x0266, 42308, 1}, {0x0268, 0x0268, -209, 1}, {0x0269, 0x0269, -211, 1}, {0x026A, 0x026A, 42308, 1},
    {0x026B, 0x026B, 10743, 1}, {0x026C, 0x026C, 42305, 1}, {0x026F, 0x026F, -211, 1}, {0x0271, 0x0271, 10749, 1},
    {0x0272, 0x0272, -213, 1}, {0x0275, 0x0275, -214, 1}, {0x027D, 0x027D, 10727, 1}, {0x0280, 0x0280, -218, 1},
    {0x0282, 0x0282, 42307, 1}, {0x0283, 0x0283, -218, 1}, {0x0287, 0x0287, 42282, 1}, {0x0288, 0x0288, -218, 1},
    {0x0289, 0x0289, -69, 1}, {0x028A, 0x028B, -217, 1}, {0x028C, 0x028C, -71, 1}, {0x0292, 0x0292, -219, 1},
    {0x029D, 0x029D, 42261, 1}, {0x029E, 0x029E, 42258, 1}, {0x0345, 0x0345, 84, 1}, {0x0371, 0x0373, -1, 2},
    {0x0377, 0x0377, -1, 1}, {0x037B, 0x037D, 130, 1}, {0x03AC, 0x03AC, -38, 1}, {0x03AD, 0x03AF, -37, 1},
    {0x03B1, 0x03C1, -32, 1}, {0x03C2, 0x03C2, -31, 1}, {0x03C3, 0x03CB, -32, 1}, {0x03CC, 0x03CC, -64, 1},
    {0x03CD, 0x03CE, -63, 1}, {0x03D0, 0x03D0, -62, 1}, {0x03D1, 0x03D1, -57, 1}, {0x03D5, 0x03D5, -47, 1},
    {0x03D6, 0x03D6, -54, 1}, {0x03D7, 0x03D7, -8, 1}, {0x03D9, 0x03EF, -1, 2}, {0x03F0, 0x03F0, -86, 1},
    {0x03F1, 0x03F1, -80, 1}, {0x03F2, 0x03F2, 7, 1}, {0x03F3, 0x03F3, -116, 1}, {0x03F5, 0x03F5, -96, 1},
    {0x03F8, 0x03F8, -1, 1}, {0x03FB, 0x03FB, -1, 1}, {0x0430, 0x044F, -32, 1}, {0x0450, 0x045F, -80, 1},
    {0x0461, 0x0481, -1, 2}, {0x048B, 0x04BF, -1, 2}, {0x04C2, 0x04CE, -1, 2}, {0x04CF, 0x04CF, -15, 1},
    {0x04D1, 0x052F, -1, 2}, {0x0561, 0x0586, -48, 1}, {0x10D0, 0x10FA, 3008, 1}, {0x10FD, 0x10FF, 3008, 1},
    {0x13F8, 0x13FD, -8, 1}, {0x1C80, 0x1C80, -6254, 1}, {0x1C81, 0x1C81, -6253, 1}, {0x1C82, 0x1C82, -6244, 1},
    {0x1C83, 0x1C84, -6242, 1}, {0x1C85, 0x1C85, -6243, 1}, {0x1C86, 0x1C86, -6236, 1}, {0x1C87, 0x1C87, -6181, 1},
    {0x1C88, 0x1C88, 35266, 1}, {0x1D79, 0x1D79, 35332, 1}, {0x1D7D, 0x1D7D, 3814, 1}, {0x1D8E, 0x1D8E, 35384, 1},
    {0x1E01, 0x1E95, -1, 2}, {0x1E9B, 0x1E9B, -59, 1}, {0x1EA1, 0x1EFF, -1, 2}, {0x1F00, 0x1F07, 8, 1},
    {0x1F10, 0x1F15, 8, 1}, {0x1F20, 0x1F27, 8, 1}, {0x1F30, 0x1F37, 8, 1}, {0x1F40, 0x1F45, 8, 1},
    {0x1F51, 0x1F57, 8, 2}, {0x1F60, 0x1F67, 8, 1}, {0x1F70, 0x1F71, 74, 1}, {0x1F72, 0x1F75, 86, 1},
    {0x1F76, 0x1F77, 100, 1}, {0x1F78, 0x1F79, 128, 1}, {0x1F7A, 0x1F7B, 112, 1}, {0x1F7C, 0x1F7D, 126, 1},
    {0x1F80, 0x1F87, 8, 1}, {0x1F90, 0x1F97, 8, 1}, {0x1FA0, 0x1FA7, 8, 1}, {0x1FB0, 0x1FB1, 8, 1},
    {0x1FB3, 0x1FB3, 9, 1}, {0x1FBE, 0x1FBE, -7205, 1}, {0x1FC3, 0x1FC3, 9, 1}, {0x1FD0, 0x1FD1, 8, 1},
    {0x1FE0, 0x1FE1, 8, 1}, {0x1FE5, 0x1FE5, 7, 1}, {0x1FF3, 0x1FF3, 9, 1}, {0x214E, 0x214E, -28, 1},
    {0x2170, 0x217F, -16, 1}, {0x2184, 0x2184, -1, 1}, {0x24D0, 0x24E9, -26, 1}, {0x2C30, 0x2C5F, -48, 1},
    {0x2C61, 0x2C61, -1, 1}, {0x2C65, 0x2C65, -10795, 1}, {0x2C66, 0x2C66, -10792, 1}, {0x2C68, 0x2C6C, -1, 2},
    {0x2C73, 0x2C73, -1, 1}, {0x2C76, 0x2C76, -1, 1}, {0x2C81, 0x2CE3, -1, 2}, {0x2CEC, 0x2CEE, -1, 2},
    {0x2CF3, 0x2CF3, -1, 1}, {0x2D00, 0x2D25, -7264, 1}, {0x2D27, 0x2D27, -7264, 1}, {0x2D2D, 0x2D2D, -7264, 1},
    {0xA641, 0xA66D, -1, 2}, {0xA681, 0xA69B, -1, 2}, {0xA723, 0xA72F, -1, 2}, {0xA733, 0xA76F, -1, 2},
    {0xA77A, 0xA77C, -1, 2}, {0xA77F, 0xA787, -1, 2}, {0xA78C, 0xA78C, -1, 1}, {0xA791, 0xA793, -1, 2},
    {0xA794, 0xA794, 48, 1}, {0xA797, 0xA7A9, -1, 2}, {0xA7B5, 0xA7C3, -1, 2}, {0xA7C8, 0xA7CA, -1, 2},
    {0xA7D1, 0xA7D1, -1, 1}, {0xA7D7, 0xA7D9, -1, 2}, {0xA7F6, 0xA7F6, -1, 1}, {0xAB53, 0xAB53, -928, 1},
    {0xAB70, 0xABBF, -38864, 1}, {0xFF41, 0xFF5A, -32, 1}, {0x10428, 0x1044F, -40, 1}, {0x104D8, 0x104FB, -40, 1},
    {0x10597, 0x105A1, -39, 1}, {0x105A3, 0x105B1, -39, 1}, {0x105B3, 0x105B9, -39, 1}, {0x105BB, 0x105BC, -39, 1},
    {0x10CC0, 0x10CF2, -64, 1}, {0x118C0, 0x118DF, -32, 1}, {0x16E60, 0x16E7F, -32, 1}, {0x1E922, 0x1E943, -34, 1},
};

// Evaluated at compile time, so an entry added out of order or overlapping another stops the build
// instead of making lookups miss.
constexpr bool RunsAreSorted() {
    for (size_t i = 1; i < std::size(kUpperRuns); ++i)
        if (kUpperRuns[i].First <= kUpperRuns[i - 1].Last) return false;
    return true;
}
static_assert(RunsAreSorted(), "the binary search needs ordered, disjoint runs");

// Only U+DC80..U+DCFF are produced, since bytes below 0x80 always decode as themselves.
constexpr char32_t kEscapeBase = 0xDC00;  // invalid byte b decodes to U+DC00 + b (a lone surrogate)

// Continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Keeps what comes before the first '_', '.', '@' or '-': "tr_TR.UTF-8" gives "tr",
// "Turkish_Turkey.1254" gives "Turkish"; with none of them the whole name is kept.
std::string_view LanguageOf(std::string_view locale) {
    const size_t end = locale.find_first_of("_.@-");
    return locale.substr(0, end);
}

}  // namespace

// Precondition pos < text.size(): left is computed unsigned and s[pos] is read without a check.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t left = text.size() - pos;
    const uint8_t b0 = s[pos];
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t length = 0;
    char32_t cp = 0, min = 0;
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5..FF only values past
    // U+10FFFF, so they get no length and are escaped.
    if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; cp = b0 & 0x1F; min = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; cp = b0 & 0x0F; min = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; cp = b0 & 0x07; min = 0x10000; }
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    bool ok = length != 0 && length <= left;
    for (size_t i = 1; ok && i < length; ++i) {
        ok = IsContinuation(s[pos + i]);
        // Bits are merged even after a failed check; ok is already false, so cp is never returned.
        cp = (cp << 6) | (s[pos + i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        pos += length;
        return cp;
    }
    // On failure only the lead byte is consumed; the following bytes are decoded again on their
    // own. Example: C3 28 gives U+DCC3, then '('.
    ++pos;
    return kEscapeBase + b0;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Checked first because these values are below 0x10000 and would otherwise be written as a
    // three-byte sequence instead of the original byte.
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
        out.push_back(char(c - kEscapeBase));
    } else if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        // Example: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each decoded character takes at least one byte, so the result never holds more characters
    // than the text has bytes.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) out.push_back(DecodeUtf8(text, pos));
    return out;
}

char32_t UpperCase(char32_t c, TCaseRules rules) {
    if (c < 0x80) {
        // Only the dotted i differs under Turkish rules; dotless ı (U+0131) maps to 'I' through
        // the table under both rule sets.
        if (c == U'i' && rules == TCaseRules::Turkish) return 0x0130;  // i pairs with dotted capital I
        return (c >= U'a' && c <= U'z') ? c - 32 : c;
    }
    // Finds the first run that starts after c; because runs are disjoint, only the run before it
    // can contain c.
    const auto* run = std::upper_bound(std::begin(kUpperRuns), std::end(kUpperRuns), c,
                                       [](char32_t v, const TCaseRun& r) { return v < r.First; });
    // c lies below the first run's start, so no mapping applies.
    if (run == std::begin(kUpperRuns)) return c;
    --run;
    // Example: c = 0x0102 falls in the run 0x0101..0x012F with stride 2; 1 % 2 is not 0, so it
    // stays as it is.
    if (c > run->Last || (c - run->First) % run->Stride != 0) return c;
    // Computed as a signed value because Delta is often negative.
    return char32_t(int32_t(c) + run->Delta);
}

std::string UpperCaseUtf8(std::string_view text, TCaseRules rules) {
    std::string out;
    out.reserve(text.size());
    // Under Turkish rules an 'i' ends the ASCII run, so it goes through UpperCase and becomes the
    // two-byte U+0130; the output can therefore grow past the reserve.
    const bool turkish = rules == TCaseRules::Turkish;
    for (size_t pos = 0; pos < text.size();) {
        // A run of plain ASCII (most names are nothing else) is copied and upper-cased in place, without
        // decoding and encoding each character.
        size_t end = pos;
        while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 && !(turkish && text[end] == 'i')) ++end;
        if (end > pos) {
            const size_t from = out.size();
            out.append(text, pos, end - pos);
            // Only the bytes just appended are scanned; the earlier output is already upper case.
            for (size_t i = from; i < out.size(); ++i)
                if (out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 32);
            pos = end;
            continue;
        }
        // An invalid byte decodes to U+DC80..U+DCFF, which no run covers, so UpperCase returns it
        // unchanged and AppendUtf8 writes the original byte back.
        AppendUtf8(out, UpperCase(DecodeUtf8(text, pos), rules));
    }
    return out;
}

TCaseRules CaseRulesForLocale(std::string_view localeName) {
    const std::string_view language = LanguageOf(localeName);
    // Upper-cases the ASCII letters of the locale's language and compares them with an upper-case
    // name, so "tr", "TR" and "Turkish" all match.
    auto is = [&](std::string_view name) {
        return language.size() == name.size() &&
               std::equal(name.begin(), name.end(), language.begin(),
                          [](char upper, char c) { return upper == ((c >= 'a' && c <= 'z') ? char(c - 32) : c); });
    };
    // Any other language, including "C" and "POSIX", keeps the default rules.
    return is("TR") || is("TURKISH") ? TCaseRules::Turkish : TCaseRules::Default;
}

TCaseRules CaseRulesFromEnvironment() {
    // The POSIX order: the first of these that is set and not empty names the character-type locale.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return CaseRulesForLocale(value);
    }
    return TCaseRules::Default;
}

TCaseRules ProcessCaseRules() {
    // A function-local static is initialized once, safely across threads; changes to the
    // environment after the first call are ignored.
    static const TCaseRules rules = CaseRulesFromEnvironment();
    return rules;
}

// Takes the string by value and changes the copy; bytes of 0x80 and above, and so UTF-8 sequences,
// pass through unchanged.
std::string AsciiLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace sorvel
