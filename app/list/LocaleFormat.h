// The user's date, time and number conventions as the list needs them. Patterns use the usual letters:
// d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh (12-hour with AP/ap, else 24-hour), H HH, m mm, s ss,
// AP ap A a, and literal text in single quotes ('' is a quote).
#pragma once
#include <array>
#include <string>

namespace sorvel {

struct TLocaleFormat {
    std::string ShortDateFormat = "dd/MM/yyyy";
    std::string LongTimeFormat = "HH:mm:ss";
    char DecimalSeparator = '.';
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    // Sunday first.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::string AmText = "AM";
    std::string PmText = "PM";
};

}  // namespace sorvel
