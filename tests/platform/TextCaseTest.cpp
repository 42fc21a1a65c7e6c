/*
 * Checks UTF-8 decoding, where each invalid byte is escaped to a code point of its own and encoded
 * back unchanged. Also checks one-to-one upper-casing of single code points under default or
 * Turkish rules, and choosing those rules from a locale name or from LC_ALL, LC_CTYPE and LANG.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/TextCase.h"

using namespace sorvel;

TEST(TextCase, DecodesUtf8AndEscapesBadBytes) {
    struct Row { const char* text; std::u32string chars; };
    // Each rejected byte becomes 0xDC00 plus its value, for example 0xC4 gives 0xDCC4. Re-encoding
    // those code points gives the original bytes, so a name survives a round trip.
    const Row rows[] = {
        {"a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {U'a', 0xE4, 0x20AC, 0x1F600}},
        {"\xC4.txt", {0xDCC4, U'.', U't', U'x', U't'}},             // a lead byte without its trail
        {"\xC0\xAF", {0xDCC0, 0xDCAF}},                             // overlong "/"
        {"\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},                 // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},     // past U+10FFFF
        {"\xE2\x82", {0xDCE2, 0xDC82}},                             // cut short
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(DecodeUtf8(r.text), r.chars);
        std::string back;
        for (char32_t c : r.chars) AppendUtf8(back, c);
        EXPECT_EQ(back, r.text);
    }
}

TEST(TextCase, SimpleUpperCase) {
    struct Row { char32_t lower, upper; };
    // Mapping is one code point to one. 0xDF has no single upper form and stays. Titlecase 0x1C5
    // maps to 0x1C4, 0x130 stays under the default rules, and an escaped byte such as 0xDCE4 is
    // left alone.
    const Row rows[] = {
        {U'a', U'A'},   {U'z', U'Z'},   {U'1', U'1'},   {U'A', U'A'},   {0xE4, 0xC4},     {0xFF, 0x178},
        {0xF7, 0xF7},   {0xDF, 0xDF},   {0x101, 0x100}, {0x17E, 0x17D}, {0x1C6, 0x1C4},   {0x1C5, 0x1C4},
        {0x3C9, 0x3A9}, {0x3C2, 0x3A3}, {0x3AC, 0x386}, {0x44F, 0x42F}, {0x451, 0x401},   {0x4CF, 0x4C0},
        {0x561, 0x531}, {0x1EA1, 0x1EA0}, {0x1FB3, 0x1FBC}, {0xFF41, 0xFF21}, {0x10428, 0x10400},
        {0x131, U'I'},  {0x130, 0x130}, {0xDCE4, 0xDCE4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(r.lower));
        EXPECT_EQ(UpperCase(r.lower, TCaseRules::Default), r.upper);
    }
    EXPECT_EQ(UpperCase(U'i', TCaseRules::Default), U'I');
    EXPECT_EQ(UpperCase(U'i', TCaseRules::Turkish), 0x130u);
    EXPECT_EQ(UpperCase(0x131, TCaseRules::Turkish), U'I');
    // In a UTF-8 string, characters without a one-to-one upper form and invalid bytes such as \xFF
    // pass through unchanged.
    EXPECT_EQ(UpperCaseUtf8("stra\xC3\x9F" "e \xCF\x89mega \xFF", TCaseRules::Default),
              "STRA\xC3\x9F" "E \xCE\xA9MEGA \xFF");
    EXPECT_EQ(UpperCaseUtf8("dizin", TCaseRules::Turkish), "D\xC4\xB0Z\xC4\xB0N");
}

TEST(TextCase, TurkishRulesFromTheLocale) {
    struct Row { const char* locale; TCaseRules rules; };
    // The test expects "tr" as a whole language part, followed by "_", "-", "." or nothing, and
    // the "Turkish_" name to be Turkish; "tre_XX" is not.
    const Row rows[] = {
        {"tr_TR.UTF-8", TCaseRules::Turkish}, {"tr", TCaseRules::Turkish},  {"tr-TR", TCaseRules::Turkish},
        {"Turkish_Turkey.1254", TCaseRules::Turkish}, {"en_US.UTF-8", TCaseRules::Default},
        {"C", TCaseRules::Default}, {"", TCaseRules::Default}, {"tre_XX", TCaseRules::Default},
    };
    for (const Row& r : rows) EXPECT_EQ(CaseRulesForLocale(r.locale), r.rules) << r.locale;

    // The environment in POSIX order; restored afterwards.
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // optional tells an unset variable from an empty one, so an unset variable is unset again
    // afterwards.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    auto set = [&](const char* all, const char* ctype, const char* lang) {
        setenv("LC_ALL", all, 1);
        setenv("LC_CTYPE", ctype, 1);
        setenv("LANG", lang, 1);
    };
    set("", "tr_TR.UTF-8", "en_US.UTF-8");
    // An empty LC_ALL is passed over, so LC_CTYPE decides even though LANG says otherwise.
    EXPECT_EQ(CaseRulesFromEnvironment(), TCaseRules::Turkish);
    set("en_US.UTF-8", "tr_TR.UTF-8", "tr_TR.UTF-8");
    // A non-empty LC_ALL overrides both others.
    EXPECT_EQ(CaseRulesFromEnvironment(), TCaseRules::Default);
    set("", "", "tr_TR.UTF-8");
    // With both earlier variables empty, LANG decides.
    EXPECT_EQ(CaseRulesFromEnvironment(), TCaseRules::Turkish);
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}
