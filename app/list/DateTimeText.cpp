// A pattern is cut into tokens once; writing and reading walk the same tokens, so every text written
// with a pattern reads back to the same date-time.
#include "app/list/DateTimeText.h"

#include <cctype>
#include <vector>

namespace sorvel {
namespace {

// The kinds of pattern pieces: Literal carries its own text, and every other kind writes a field
// of the date-time or reads one back.
enum class TTok {
    Literal, Day, DayNameShort, DayNameLong, Month, MonthNameShort, MonthNameLong, Year2, Year4,
    Hour12, Hour24, Minute, Second, AmPmUpper, AmPmLower
};

// One piece of a cut pattern. Width pads written numbers, so "dd" writes 5 as "05", while reading
// takes up to two digits whatever the width.
struct TToken {
    TTok Kind = TTok::Literal;
    int Width = 1;     // 2: always two digits
    std::string Text;  // literal text
};

// Length of the run of equal characters starting at i, always at least 1: in "yyyy-MM" it is 4
// from index 0.
int RunLength(const std::string& p, size_t i) {
    size_t j = i;
    while (j < p.size() && p[j] == p[i]) ++j;
    return int(j - i);
}

// Consecutive literal pieces merge into one, so the pattern "'at' x" gives the single literal "at
// x", which reading compares in one step.
void AddLiteral(std::vector<TToken>& out, const std::string& text) {
    if (!out.empty() && out.back().Kind == TTok::Literal)
        out.back().Text += text;
    else
        out.push_back({TTok::Literal, 1, text});
}

std::vector<TToken> Tokenize(const std::string& p) {
    std::vector<TToken> out;
    // Any 'a' or 'A' anywhere in the pattern, quoted text included, makes every 'h' run a 12-hour
    // piece; 'H' is always 24-hour.
    bool twelveHour = false;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == 'a' || p[i] == 'A') twelveHour = true;
    size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        // n is the run length. take, set by each case, is how many pattern characters the piece
        // uses, so a longer run leaves its rest for the next turn.
        const int n = RunLength(p, i);
        if (c == '\'') {
            if (n >= 2) {  // '' is a quote
                AddLiteral(out, "'");
                i += 2;
                continue;
            }
            // A quoted literal runs to the next lone quote, and '' inside it gives one quote:
            // "'o''clock'" gives o'clock.
            size_t j = i + 1;
            std::string lit;
            while (j < p.size()) {
                if (p[j] == '\'') {
                    if (j + 1 < p.size() && p[j + 1] == '\'') {
                        lit += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += p[j++];
            }
            AddLiteral(out, lit);
            // j is at the closing quote, which is skipped here. Without a closing quote, j is the
            // pattern's end, i goes past it and the loop ends.
            i = j + 1;
            continue;
        }
        int take = n;
        switch (c) {
            case 'd':
                // Runs longer than four are cut: "ddddd" gives a long day name, then a one-digit
                // day from the last 'd'.
                take = n > 4 ? 4 : n;
                if (take <= 2) out.push_back({TTok::Day, take, {}});
                else out.push_back({take == 3 ? TTok::DayNameShort : TTok::DayNameLong, 1, {}});
                break;
            case 'M':
                take = n > 4 ? 4 : n;
                if (take <= 2) out.push_back({TTok::Month, take, {}});
                else out.push_back({take == 3 ? TTok::MonthNameShort : TTok::MonthNameLong, 1, {}});
                break;
            case 'y':
                // "yyy" gives a two-digit year followed by a literal "y"; a lone 'y' is literal
                // text.
                if (n >= 4) { take = 4; out.push_back({TTok::Year4, 4, {}}); }
                else if (n >= 2) { take = 2; out.push_back({TTok::Year2, 2, {}}); }
                else AddLiteral(out, "y");
                break;
            case 'h':
                take = n > 2 ? 2 : n;
                out.push_back({twelveHour ? TTok::Hour12 : TTok::Hour24, take, {}});
                break;
            case 'H': take = n > 2 ? 2 : n; out.push_back({TTok::Hour24, take, {}}); break;
            case 'm': take = n > 2 ? 2 : n; out.push_back({TTok::Minute, take, {}}); break;
            case 's': take = n > 2 ? 2 : n; out.push_back({TTok::Second, take, {}}); break;
            case 'A':
            case 'a': {
                const bool upper = c == 'A';
                // "AP" or "ap" (either case of the second letter) is used up as one piece, and a
                // lone 'A' or 'a' is one too. Upper or lower case comes from the first letter
                // only.
                take = (i + 1 < p.size() && (p[i + 1] == 'P' || p[i + 1] == 'p')) ? 2 : 1;
                out.push_back({upper ? TTok::AmPmUpper : TTok::AmPmLower, 1, {}});
                break;
            }
            case 'z':
            case 't':
                // Milliseconds and time zones are not part of the list's texts: drop them with the blank
                // that separated them.
                if (!out.empty() && out.back().Kind == TTok::Literal) {
                    auto& t = out.back().Text;
                    while (!t.empty() && t.back() == ' ') t.pop_back();
                    // For "HH:mm t" the " " literal before 't' becomes empty and is removed, so
                    // the time ends at the minutes.
                    if (t.empty()) out.pop_back();
                }
                break;
            // Any other character, digits and unused letters included, is literal text; the whole
            // run is taken at once.
            default: AddLiteral(out, std::string(size_t(n), c)); break;
        }
        i += size_t(take);
    }
    return out;
}

// Zero-pads up to width: Number(7, 2) is "07", Number(123, 2) stays "123", and Number(980, 4) is
// "0980".
std::string Number(int v, int width) {
    std::string s = std::to_string(v);
    while (int(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

std::string Lower(std::string s) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Month runs 1..12. The result indexes the locale's day-name arrays, which start on Sunday.
int DayOfWeek(int y, int m, int d) {  // 0 = Sunday
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February of a leap year gives 29: 2000 is leap because it divides by 400, and 1900 is not.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool Valid(const TLocalDateTime& dt) {
    // Month is tested before DaysInMonth indexes its table with it. Seconds stop at 59, and Year
    // is not checked.
    return dt.Month >= 1 && dt.Month <= 12 && dt.Day >= 1 && dt.Day <= DaysInMonth(dt.Year, dt.Month) &&
           dt.Hour >= 0 && dt.Hour < 24 && dt.Minute >= 0 && dt.Minute < 60 && dt.Second >= 0 && dt.Second < 60;
}

// Reads up to maxDigits digits (at least one); false when there is none.
bool ReadNumber(const std::string& s, size_t& pos, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    // Stops at maxDigits, so "1230" read as a two-digit day gives 12 and leaves "30" for the next
    // piece. value is 0 when no digit is found.
    while (pos < s.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        value = value * 10 + (s[pos++] - '0');
        ++digits;
    }
    return digits > 0;
}

// Index of the longest name that the text continues with, compared without regard to case; -1 if none.
template <size_t N>
int ReadName(const std::string& s, size_t& pos, const std::array<std::string, N>& names) {
    int best = -1;
    size_t bestLen = 0;
    for (size_t k = 0; k < N; ++k) {
        const auto& name = names[k];
        // Empty names never match. A name no longer than the best so far is skipped, so when one
        // name begins another, the longer one wins if the text holds it.
        if (name.empty() || name.size() <= bestLen || s.size() - pos < name.size()) continue;
        if (Lower(s.substr(pos, name.size())) == Lower(name)) {
            best = int(k);
            bestLen = name.size();
        }
    }
    // pos moves by the matched length, or stays put when nothing matched.
    pos += bestLen;
    return best;
}

}  // namespace

long long TLocalDateTime::OrderKey() const {
    // Days from civil (proleptic Gregorian), shifted so that the year starts in March.
    const int y = Year - (Month <= 2 ? 1 : 0);
    // y counts years starting in March, and era is rounded down even for a negative y.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // doy counts days from March 1: Month 3 gives (153*0+2)/5 = 0 and Month 1 gives (153*10+2)/5 =
    // 306, so January comes after December of the shifted year.
    const long long doy = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = era * 146097 + doe;
    // For 2000-03-01 00:00:00: era 5, yoe 0, doy 0, days 730485, key 63113904000. Each later
    // second adds 1, so keys of valid date-times compare in time order.
    return ((days * 24 + Hour) * 60 + Minute) * 60 + Second;
}

std::optional<TLocalDateTime> DosToLocalDateTime(uint16_t date, uint16_t time) {
    TLocalDateTime dt;
    // DOS layout: the date holds the year from 1980 in its top seven bits, the month in four and
    // the day in five; the time holds the hour in five, the minute in six and half the seconds in
    // five. A zero date gives month 0 and is rejected, and the largest seconds field, 31, gives 62
    // and is rejected too.
    dt.Year = 1980 + (date >> 9);
    dt.Month = (date >> 5) & 0x0F;
    dt.Day = date & 0x1F;
    dt.Hour = time >> 11;
    dt.Minute = (time >> 5) & 0x3F;
    dt.Second = (time & 0x1F) * 2;
    if (!Valid(dt)) return std::nullopt;
    return dt;
}

std::string FormatDateTime(const TLocalDateTime& dt, const std::string& pattern, const TLocaleFormat& locale) {
    std::string out;
    // The pattern is cut again on every call. Month and day must be valid, because the name pieces
    // index arrays with them.
    for (const auto& t : Tokenize(pattern)) {
        switch (t.Kind) {
            case TTok::Literal: out += t.Text; break;
            case TTok::Day: out += Number(dt.Day, t.Width); break;
            case TTok::DayNameShort: out += locale.ShortDayNames[size_t(DayOfWeek(dt.Year, dt.Month, dt.Day))]; break;
            case TTok::DayNameLong: out += locale.LongDayNames[size_t(DayOfWeek(dt.Year, dt.Month, dt.Day))]; break;
            case TTok::Month: out += Number(dt.Month, t.Width); break;
            case TTok::MonthNameShort: out += locale.ShortMonthNames[size_t(dt.Month - 1)]; break;
            case TTok::MonthNameLong: out += locale.LongMonthNames[size_t(dt.Month - 1)]; break;
            // The year modulo 100, padded: 2005 gives "05", which reading turns back into 2005.
            case TTok::Year2: out += Number(dt.Year % 100, 2); break;
            case TTok::Year4: out += Number(dt.Year, 4); break;
            // 12-hour display: hour 0 gives 12, 13 gives 1, and 12 stays 12; the AM/PM piece tells
            // which half.
            case TTok::Hour12: out += Number(dt.Hour % 12 == 0 ? 12 : dt.Hour % 12, t.Width); break;
            case TTok::Hour24: out += Number(dt.Hour, t.Width); break;
            case TTok::Minute: out += Number(dt.Minute, t.Width); break;
            case TTok::Second: out += Number(dt.Second, t.Width); break;
            case TTok::AmPmUpper:
            case TTok::AmPmLower: {
                // Hours 0..11 take AmText and 12..23 take PmText; the "ap" form lower-cases the
                // locale text.
                std::string s = dt.Hour < 12 ? locale.AmText : locale.PmText;
                if (t.Kind == TTok::AmPmLower) s = Lower(s);
                out += s;
                break;
            }
        }
    }
    return out;
}

std::optional<TLocalDateTime> ParseDateTime(const std::string& text, const std::string& pattern,
                                            const TLocaleFormat& locale) {
    // Fields the pattern lacks keep the TLocalDateTime defaults, so a date-only pattern reads as
    // midnight.
    TLocalDateTime dt;
    // hour12 and pm stay -1 when the pattern has no 12-hour or AM/PM piece. The hour is settled
    // only after all pieces are read.
    int hour12 = -1;
    int pm = -1;
    size_t pos = 0;
    for (const auto& t : Tokenize(pattern)) {
        int v = 0;
        switch (t.Kind) {
            case TTok::Literal:
                // A literal must match exactly, case included, at pos.
                if (text.compare(pos, t.Text.size(), t.Text) != 0) return std::nullopt;
                pos += t.Text.size();
                break;
            case TTok::Day:
                if (!ReadNumber(text, pos, 2, dt.Day)) return std::nullopt;
                break;
            case TTok::DayNameShort:
                // A day name must be present, but it is not checked against the date.
                if (ReadName(text, pos, locale.ShortDayNames) < 0) return std::nullopt;
                break;
            case TTok::DayNameLong:
                if (ReadName(text, pos, locale.LongDayNames) < 0) return std::nullopt;
                break;
            case TTok::Month:
                if (!ReadNumber(text, pos, 2, dt.Month)) return std::nullopt;
                break;
            case TTok::MonthNameShort:
                if ((v = ReadName(text, pos, locale.ShortMonthNames)) < 0) return std::nullopt;
                dt.Month = v + 1;
                break;
            case TTok::MonthNameLong:
                if ((v = ReadName(text, pos, locale.LongMonthNames)) < 0) return std::nullopt;
                dt.Month = v + 1;
                break;
            case TTok::Year2:
                if (!ReadNumber(text, pos, 2, v)) return std::nullopt;
                // Two-digit years: 80..99 read as 1980..1999, and 00..79 as 2000..2079.
                dt.Year = v >= 80 ? 1900 + v : 2000 + v;
                break;
            case TTok::Year4:
                if (!ReadNumber(text, pos, 4, dt.Year)) return std::nullopt;
                break;
            case TTok::Hour12:
                // A 12-hour value outside 1..12 fails here, before Valid runs.
                if (!ReadNumber(text, pos, 2, hour12) || hour12 < 1 || hour12 > 12) return std::nullopt;
                break;
            case TTok::Hour24:
                if (!ReadNumber(text, pos, 2, dt.Hour)) return std::nullopt;
                break;
            case TTok::Minute:
                if (!ReadNumber(text, pos, 2, dt.Minute)) return std::nullopt;
                break;
            case TTok::Second:
                if (!ReadNumber(text, pos, 2, dt.Second)) return std::nullopt;
                break;
            case TTok::AmPmUpper:
            case TTok::AmPmLower: {
                const std::array<std::string, 2> names{locale.AmText, locale.PmText};
                // pm is 0 for AmText and 1 for PmText.
                if ((pm = ReadName(text, pos, names)) < 0) return std::nullopt;
                break;
            }
        }
    }
    // Any text left after the last piece makes the whole read fail.
    if (pos != text.size()) return std::nullopt;
    // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15. Without an AM/PM piece pm is -1, and the
    // hour is taken as AM.
    if (hour12 >= 0) dt.Hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    // Valid rejects dates such as 31/04, or 29/02 of a non-leap year, which the digit reads let
    // through.
    if (!Valid(dt)) return std::nullopt;
    return dt;
}

}  // namespace sorvel
