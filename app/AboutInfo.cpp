/*
 * Fills the About box's data from build settings and the program file's date, and builds the
 * Support text. The build date is the program file's modification time as a local date in the
 * locale's short date format, and any failed step leaves it empty instead of failing the About
 * box.
 */
#include "app/AboutInfo.h"

#include <ctime>

#include "app/list/DateTimeText.h"
#include "platform/DosDateTime.h"
#include "platform/Files.h"

#ifndef SORVEL_VERSION
// Each build setting below can be given on the compiler's command line; these values apply only
// when it is not.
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
    TLocalDateTime dt;
    if (!LocalDate(modified, dt.Year, dt.Month, dt.Day)) return "";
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
