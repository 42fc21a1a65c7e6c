// What About and Support show: the product name, the maker line and web address, the version and the
// build date (the program file's date), and the support address. Maker line and addresses are settings
// of the build.
#pragma once
#include <string>

#include "app/list/LocaleFormat.h"

namespace sorvel {

inline constexpr const char* kProductName = "SORVEL Halvana Secure Archive";

struct TAboutInfo {
    std::string ProductName = kProductName;
    std::string MakerLine;
    std::string WebAddress;
    std::string Version;    // "1.1.0.0"
    std::string BuildDate;  // the program file's modification date, short date format
};

// "" when the program file cannot be examined.
std::string BuildDateText(const std::string& programPath, const TLocaleFormat& locale);
TAboutInfo MakeAboutInfo(const std::string& programPath, const TLocaleFormat& locale);
// "Please report any bugs or suggestions to:" and the support address on the next line.
std::string SupportText();

}  // namespace sorvel
