#include "platform/DosDateTime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace sorvel {

uint32_t DateTimeToDos(std::time_t t) {
    std::tm tm {};
    if (::localtime_r(&t, &tm) == nullptr) return kMinDosDateTime;
    int year = tm.tm_year + 1900;
    if (year < 1980) return kMinDosDateTime;
    if (year > 2107) { year = 2107; tm.tm_mon = 11; tm.tm_mday = 31; tm.tm_hour = 23; tm.tm_min = 59; tm.tm_sec = 59; }
    uint32_t date = uint32_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // A leap second (60) still has to fit the 5-bit field.
    uint32_t time = uint32_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (std::min(tm.tm_sec, 59) / 2));
    return (date << 16) | time;
}

namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian); month 1..12.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Offset from UTC of local time at t. localtime_r does not re-read the zone on each call (mktime does: one
// stat of the zone file per item when extracting).
long LocalOffset(std::time_t t) {
    std::tm tm {};
    if (::localtime_r(&t, &tm) == nullptr) return 0;
    return tm.tm_gmtoff;
}
}  // namespace

std::time_t DosToDateTime(uint32_t dos) {
    uint32_t date = dos >> 16, time = dos & 0xFFFF;
    const int year = int(date >> 9) + 1980;
    const int month = std::clamp(int((date >> 5) & 0x0F), 1, 12);
    const int day = std::max(int(date & 0x1F), 1);
    const int hour = std::min(int(time >> 11), 23);
    const int minute = std::min(int((time >> 5) & 0x3F), 59);
    const int second = std::min(int(time & 0x1F) * 2, 58);
    // Days past the month's end (31 February) roll over into the next month, as mktime does.
    const std::time_t wall = std::time_t(DaysFromCivil(year, unsigned(month), 1) + (day - 1)) * 86400 +
                             hour * 3600 + minute * 60 + second;
    // Find t with t + offset(t) == wall, trying the offsets in force a day either side. A wall time that
    // happens twice (clocks put back) takes the earlier instant; one that falls in a gap (clocks put forward)
    // is read with the offset before the change, landing after the gap. Both as mktime does.
    const long offsets[] = {LocalOffset(wall - 86400), LocalOffset(wall), LocalOffset(wall + 86400)};
    std::optional<std::time_t> best;
    for (long offset : offsets) {
        const std::time_t t = wall - offset;
        if (LocalOffset(t) == offset && (!best || t < *best)) best = t;
    }
    if (best) return *best;
    return wall - std::min(offsets[0], offsets[2]);
}

uint32_t NowDos() { return DateTimeToDos(std::time(nullptr)); }

bool DosDateHolds(std::time_t t) {
    std::tm tm {};
    if (::localtime_r(&t, &tm) == nullptr) return false;
    return tm.tm_year + 1900 >= 1980 && tm.tm_year + 1900 <= 2107;
}

std::optional<uint32_t> FileAge(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return DateTimeToDos(st.st_mtime);
}

namespace {
void FillTimes(uint32_t dos, struct timespec times[2]) {
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = DosToDateTime(dos);
    times[1].tv_nsec = 0;
}
}  // namespace

bool FileSetDate(const std::string& path, uint32_t dos) {
    struct timespec times[2];
    FillTimes(dos, times);
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool FileSetDate(int fd, uint32_t dos) {
    struct timespec times[2];
    FillTimes(dos, times);
    return ::futimens(fd, times) == 0;
}

bool FileSetTime(int fd, std::time_t t) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    return ::futimens(fd, times) == 0;
}

}  // namespace sorvel
