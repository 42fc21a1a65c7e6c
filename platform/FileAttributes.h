// File attributes: the Windows attribute word in the low 16 bits (what searches and items use), the
// POSIX mode in the high 16 bits of an item's external attributes so that permissions survive.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace sorvel {

inline constexpr uint32_t faReadOnly = 0x01;
inline constexpr uint32_t faHidden = 0x02;
inline constexpr uint32_t faSysFile = 0x04;
inline constexpr uint32_t faVolumeID = 0x08;
inline constexpr uint32_t faDirectory = 0x10;
inline constexpr uint32_t faArchive = 0x20;
inline constexpr uint32_t faNormal = 0x80;
// The bits a search attribute set must name for such entries to be found (see ListDirectory).
inline constexpr uint32_t faSpecialFiles = faHidden | faSysFile | faVolumeID | faDirectory;

// External attributes of a file with this mode and name: directory 0x10 or archive 0x20 (system 0x04 for
// devices, pipes and sockets), read-only when the owner may not write, hidden for names beginning with
// "."; the high 16 bits hold the mode with its file-type bits.
uint32_t AttributesFromMode(mode_t mode, std::string_view name);
// The external attributes of an existing file or directory (symbolic links followed), or nothing.
std::optional<uint32_t> FileGetAttr(const std::string& path);
// The process's file mode creation mask, read without changing it.
mode_t ProcessUmask();
// Applies stored attributes: the POSIX permission bits of the high 16 bits, less the umask, when that half
// is not zero (set-user-ID, set-group-ID and sticky are never taken from an archive); read-only clears every write
// permission; without POSIX bits and read-only the owner may write again. True on success.
bool FileSetAttr(const std::string& path, uint32_t attributes);
// The same for an open file, so that no path (and no symbolic link on it) is followed.
bool FileSetAttr(int fd, uint32_t attributes);
// The same with the umask given (read once for a run of many files).
bool FileSetAttr(int fd, uint32_t attributes, mode_t mask);
// The same for a file whose mode is known to be current (one just given it): no read of the mode.
bool FileSetAttrFrom(int fd, mode_t current, uint32_t attributes, mode_t mask);
// An open directory's last-write time and, when given, its stored attributes (as FileSetAttr with mask);
// set after the directory's contents were written, since each new entry changes its time. True on success.
bool SetDirectoryStamp(int fd, std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask);

}  // namespace sorvel
