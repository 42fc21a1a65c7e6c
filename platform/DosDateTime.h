// MS-DOS date-times: 32 bits, date in the high 16 (years from 1980, month, day), time in the low 16
// (hours, minutes, seconds / 2), always in local time.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace sorvel {

// 1980-01-01 00:00:00, the earliest time the form can hold.
inline constexpr uint32_t kMinDosDateTime = (uint32_t((0 << 9) | (1 << 5) | 1) << 16);

// Local time of t; earlier than 1980 gives kMinDosDateTime, later than 2107 the last even second of 2107;
// odd seconds round down.
uint32_t DateTimeToDos(std::time_t t);
// The time_t of a DOS date-time read as local time. Fields out of range (month 0, day 0, the ones an
// empty field holds) are clamped into range first, so every value gives a time.
std::time_t DosToDateTime(uint32_t dos);
uint32_t NowDos();
// Whether the form holds t's local date (1980 to 2107); outside, DateTimeToDos gives the nearest end.
bool DosDateHolds(std::time_t t);

// The file's last-write time as a DOS date-time, or nothing when it cannot be read.
std::optional<uint32_t> FileAge(const std::string& path);
// Sets the last-write time of a file by name or by open descriptor; the access time is left alone.
bool FileSetDate(const std::string& path, uint32_t dos);
bool FileSetDate(int fd, uint32_t dos);
// Sets the last-write time of an open file or directory to t; the access time is left alone.
bool FileSetTime(int fd, std::time_t t);

}  // namespace sorvel
