// The two fixed single-byte code pages of stored names (850 as OEM, 1252 as ANSI) against UTF-8 program text.
#pragma once
#include <string>
#include <string_view>

namespace sorvel {

enum class TCodePage { Oem850, Ansi1252 };

// False (out unspecified) when the text holds a character the code page cannot represent or is not UTF-8.
bool Utf8ToCodePage(std::string_view utf8, TCodePage cp, std::string& out);
std::string CodePageToUtf8(std::string_view bytes, TCodePage cp);
bool IsValidUtf8(std::string_view bytes);
// False when a byte of bytes has no character in the code page (five bytes of 1252; 850 defines all).
bool CodePageDefines(std::string_view bytes, TCodePage cp);

}  // namespace sorvel
