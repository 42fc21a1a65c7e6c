/*
 * Checks the conversions between two single-byte code pages and UTF-8: every byte must become
 * valid UTF-8 and convert back unchanged, known characters must map as expected, characters a page
 * lacks must be refused, and malformed UTF-8 must be rejected.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(CodePage, EveryByteDecodesAndEncodesBack) {
    for (TCodePage cp : {TCodePage::Oem850, TCodePage::Ansi1252}) {
        // All 256 values are covered, so a byte that decodes to nothing, or two bytes that decode
        // to the same text, would fail the round trip.
        for (int b = 0; b < 256; ++b) {
            std::string byte(1, char(b));
            std::string utf8 = CodePageToUtf8(byte, cp);
            EXPECT_TRUE(IsValidUtf8(utf8)) << b;
            std::string back;
            // ASSERT ends the test at the first byte that cannot be encoded, because comparing
            // back would then mean nothing.
            ASSERT_TRUE(Utf8ToCodePage(utf8, cp, back)) << b;
            EXPECT_EQ(back, byte) << b;
        }
    }
}

TEST(CodePage, KnownCharacters) {
    EXPECT_EQ(CodePageToUtf8("\x81\x9A\xE1\xD5", TCodePage::Oem850), "\u00FC\u00DC\u00DF\u0131");  // ü Ü ß ı
    EXPECT_EQ(CodePageToUtf8("\x80\x8A\xDC\xFF", TCodePage::Ansi1252), "\u20AC\u0160\u00DC\u00FF");  // € Š Ü ÿ
    std::string out;
    EXPECT_FALSE(Utf8ToCodePage("\u20AC", TCodePage::Oem850, out));    // 850 has no euro sign
    EXPECT_FALSE(Utf8ToCodePage("\u0131", TCodePage::Ansi1252, out));  // 1252 has no dotless i
    EXPECT_FALSE(Utf8ToCodePage("\u65E5", TCodePage::Ansi1252, out));
}

TEST(CodePage, Utf8Validation) {
    struct Case { const char* bytes; bool valid; };
    const Case cases[] = {
        {"plain", true},
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xC0\x80", false},             // overlong NUL
        {"\xE0\x80\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {"\xC3", false},                 // cut short
        {"\xE9t\xE9", false},            // 1252 text
        {"\x80", false},                 // lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    std::string out;
    // Utf8ToCodePage returns false for malformed UTF-8 too, not only for characters the page
    // lacks.
    EXPECT_FALSE(Utf8ToCodePage("\xC0\x80", TCodePage::Ansi1252, out));
}
