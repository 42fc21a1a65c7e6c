// Writing a local date and time with a locale pattern, and reading such a text back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/list/LocaleFormat.h"

namespace sorvel {

struct TLocalDateTime {
    int Year = 1980, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0;

    // Seconds since 0001-01-01 00:00:00 of the proleptic calendar: an order key, not a time zone value.
    long long OrderKey() const;
};

// The date-time of an MS-DOS date and time (date in the high 16 bits), or nothing when a field is out of
// range (month 0, day 31 of April, hour 24 and the like).
std::optional<TLocalDateTime> DosToLocalDateTime(uint16_t date, uint16_t time);

std::string FormatDateTime(const TLocalDateTime& dt, const std::string& pattern, const TLocaleFormat& locale);
// Reads a text written with the same pattern; nothing when it does not fit. Two-digit years are read
// as 1980..2079.
std::optional<TLocalDateTime> ParseDateTime(const std::string& text, const std::string& pattern,
                                            const TLocaleFormat& locale);

}  // namespace sorvel
