// UTF-8 characters and case-insensitive comparison: decoding, the simple upper-case mapping of Unicode,
// and the Turkish rule (i pairs with İ, ı with I) chosen from the user's locale.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvel {

enum class TCaseRules : uint8_t { Default, Turkish };

// Decodes the character at text[pos] (pos < text.size()) and advances pos past it. A byte that does
// not start a well-formed sequence is one character of its own: U+DC00 + byte, which no valid UTF-8
// text produces, so it compares equal only to the same byte.
char32_t DecodeUtf8(std::string_view text, size_t& pos);
std::u32string DecodeUtf8(std::string_view text);
// The inverse of DecodeUtf8, including its escaped bytes.
void AppendUtf8(std::string& out, char32_t c);

// The simple upper-case form of one character (unchanged when it has none or more than one).
char32_t UpperCase(char32_t c, TCaseRules rules);
// Every character upper-cased; two names that compare equal ignoring case give the same result.
std::string UpperCaseUtf8(std::string_view text, TCaseRules rules);

// ASCII letters lowered, every other byte kept: for keys and options, which are ASCII.
std::string AsciiLowerCase(std::string text);

// Turkish for a locale name of the Turkish language ("tr_TR.UTF-8", "tr-TR", "Turkish_Turkey.1254"),
// otherwise Default.
TCaseRules CaseRulesForLocale(std::string_view localeName);
// From the first set and non-empty of LC_ALL, LC_CTYPE, LANG.
TCaseRules CaseRulesFromEnvironment();
// The rules of this process: read from the environment on first use, fixed afterwards.
TCaseRules ProcessCaseRules();

}  // namespace sorvel
