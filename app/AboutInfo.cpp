#include "app/AboutInfo.h"

#include <sys/stat.h>

#include <ctime>

#include "app/list/DateTimeText.h"

#ifndef SORVEL_VERSION
#define SORVEL_VERSION ""
#endif
#ifndef SORVEL_MAKER_LINE
#define SORVEL_MAKER_LINE "Made by the SORVEL developers"
#endif
#ifndef SORVEL_WEB_ADDRESS
#define SORVEL_WEB_ADDRESS "https://sorvel.example/"
#endif
#ifndef SORVEL_SUPPORT_ADDRESS
#define SORVEL_SUPPORT_ADDRESS "support@sorvel.example"
#endif

namespace sorvel {

std::string BuildDateText(const std::string& programPath, const TLocaleFormat& locale) {
    struct stat st {};
    if (::stat(programPath.c_str(), &st) != 0) return "";
    std::tm local{};
    if (!::localtime_r(&st.st_mtime, &local)) return "";
    TLocalDateTime dt;
    dt.Year = local.tm_year + 1900;
    dt.Month = local.tm_mon + 1;
    dt.Day = local.tm_mday;
    return FormatDateTime(dt, locale.ShortDateFormat, locale);
}

TAboutInfo MakeAboutInfo(const std::string& programPath, const TLocaleFormat& locale) {
    TAboutInfo info;
    info.MakerLine = SORVEL_MAKER_LINE;
    info.WebAddress = SORVEL_WEB_ADDRESS;
    info.Version = SORVEL_VERSION;
    info.BuildDate = BuildDateText(programPath, locale);
    return info;
}

std::string SupportText() { return std::string("Please report any bugs or suggestions to:\r\n") + SORVEL_SUPPORT_ADDRESS; }

}  // namespace sorvel
