// Listing one directory's entries with their attributes, sizes and times, filtered by an attribute set
// in the manner of a Windows file search. The current directory is never changed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

struct TSearchEntry {
    std::string Name;     // the entry's name, without directory
    uint32_t Attr = 0;    // external attributes: Windows form in the low 16 bits, POSIX mode in the high
    int64_t Size = 0;     // bytes (0 for directories)
    uint32_t Time = 0;    // last write, DOS date-time
    int64_t ModTime = 0;  // last write, whole seconds since 1970 (UTC)
    bool IsLink = false;  // reached through a symbolic link (a recursive search may loop through one)
    uint64_t Device = 0;  // the file's identity: two entries with equal Device and Inode are one file
    uint64_t Inode = 0;
    // A symbolic link taken as itself: Attr holds the link's type and mode, Size the length of its text.
    bool IsSymbolicLink = false;
    std::string LinkTarget;  // the link's text, byte for byte
    // What a file that cannot be archived is ("a FIFO", "a socket", "a character device", "a block device");
    // empty for every entry that can.
    std::string Special;
};

// How a search treats symbolic links.
enum class TLinkHandling {
    Follow,        // what a link points at, when that is a file or directory; others are left out
    KeepLinks,     // every link is an entry of its own (IsSymbolicLink)
    FollowToFiles  // links to regular files are followed, every other link kept as a link
};

// The entries of dir, sorted by name. An entry is left out when its attributes have a bit among hidden,
// system, volume label and directory that attrFilter lacks; "." and ".." are never listed; nor are
// devices, pipes and sockets, which cannot be archived (nor, when links are followed, dangling links). A
// directory that cannot be read gives an empty list, and its errno in *error when error is given. The
// devices, pipes and sockets go to *specials when it is given (Name and Special set), so that they can be
// named.
std::vector<TSearchEntry> ListDirectory(const std::string& dir, uint32_t attrFilter,
                                        TLinkHandling links = TLinkHandling::Follow, int* error = nullptr,
                                        std::vector<TSearchEntry>* specials = nullptr);
// The entry of one path as ListDirectory would give it (Name: the last part of path), without any
// attribute filter; nothing when it does not exist or is no regular file, directory or kept link.
std::optional<TSearchEntry> LookUpEntry(const std::string& path, TLinkHandling links = TLinkHandling::Follow);

}  // namespace sorvel
