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

std::time_t DosToDateTime(uint32_t dos) {
    uint32_t date = dos >> 16, time = dos & 0xFFFF;
    std::tm tm {};
    tm.tm_year = int(date >> 9) + 80;
    tm.tm_mon = std::clamp(int((date >> 5) & 0x0F), 1, 12) - 1;
    tm.tm_mday = std::max(int(date & 0x1F), 1);
    tm.tm_hour = std::min(int(time >> 11), 23);
    tm.tm_min = std::min(int((time >> 5) & 0x3F), 59);
    tm.tm_sec = std::min(int(time & 0x1F) * 2, 58);
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

uint32_t NowDos() { return DateTimeToDos(std::time(nullptr)); }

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
