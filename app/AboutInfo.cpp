#include "app/AboutInfo.h"

#include <ctime>

#include "app/list/DateTimeText.h"
#include "platform/Files.h"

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
    std::time_t modified = 0;
    if (!FileModificationTime(programPath, modified)) return "";
    std::tm local{};
    if (!::localtime_r(&modified, &local)) return "";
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
