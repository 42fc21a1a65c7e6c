/*
 * ListDirectory reads a directory's names and examines each one through MakeEntry, relative to the
 * open directory's descriptor. MakeEntry looks at the name itself first and then applies the link
 * rule, filling the entry from the target (FillEntry) or from the link (FillLinkEntry). Entries
 * that cannot be archived are turned away but can still be reported. The survivors are filtered by
 * attribute bits and sorted by name. LookUpEntry applies the same MakeEntry to a single path
 * resolved from the current directory.
 */
#include "platform/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {
// A deleter, so the DIR is closed on every return from ListDirectory.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Fills entry from st (followed) and lst's link flag; false for what cannot be archived.
bool FillEntry(const struct stat& st, TSearchEntry& entry) {
    // Only regular files and directories pass. Any other type gets its kind written to Special and
    // returns false, so the caller can report it.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        entry.Special = S_ISFIFO(st.st_mode)   ? "a FIFO"
                        : S_ISSOCK(st.st_mode) ? "a socket"
                        : S_ISCHR(st.st_mode)  ? "a character device"
                        : S_ISBLK(st.st_mode)  ? "a block device"
                                               : "no regular file";
        return false;
    }
    entry.Attr = AttributesFromMode(st.st_mode, entry.Name);
    entry.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
    entry.Time = DateTimeToDos(st.st_mtime);
    entry.ModTime = int64_t(st.st_mtime);
    entry.Device = uint64_t(st.st_dev);
    entry.Inode = uint64_t(st.st_ino);
    return true;
}

// Fills entry as the link itself (lst from lstat); false when its text cannot be read.
bool FillLinkEntry(int dirFd, const char* name, const struct stat& lst, TSearchEntry& entry) {
    // The buffer is one byte larger than the size lstat reported, or 256 bytes when it reported 0.
    // Only a read shorter than the buffer proves the text is complete: with st_size 10, the buffer
    // is 11 bytes and n = 10 is accepted.
    std::string text(size_t(lst.st_size > 0 ? lst.st_size : 255) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name, text.data(), text.size());
        if (n < 0) return false;
        if (size_t(n) < text.size()) {
            text.resize(size_t(n));
            break;
        }
        text.resize(text.size() * 2);  // the link changed since lstat: read again with more room
    }
    entry.IsSymbolicLink = true;
    entry.IsLink = true;
    entry.LinkTarget = std::move(text);
    // The type and mode come from the link's own lstat, not from its target.
    entry.Attr = AttributesFromMode(lst.st_mode, entry.Name) & ~faSysFile;  // a link is no system file
    entry.Attr |= faArchive;  // archive, like a file
    entry.Size = int64_t(entry.LinkTarget.size());
    entry.Time = DateTimeToDos(lst.st_mtime);
    entry.ModTime = int64_t(lst.st_mtime);
    entry.Device = uint64_t(lst.st_dev);
    entry.Inode = uint64_t(lst.st_ino);
    return true;
}

// The entry of name in dirFd under the link rule; false when it is left out.
bool MakeEntry(int dirFd, const char* name, TLinkHandling links, TSearchEntry& entry) {
    struct stat lst {};
    // The name is examined without following links first, so a non-link never needs a second stat.
    if (::fstatat(dirFd, name, &lst, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(lst.st_mode)) return FillEntry(lst, entry);
    struct stat st {};
    // This is false for a dangling link or one whose target cannot be examined.
    const bool reaches = ::fstatat(dirFd, name, &st, 0) == 0;
    // Follow always follows; a dangling link is then dropped by the check below. FollowToFiles
    // follows only a reachable regular file. In every other case the link itself becomes the
    // entry.
    const bool follow = links == TLinkHandling::Follow ||
                        (links == TLinkHandling::FollowToFiles && reaches && S_ISREG(st.st_mode));
    if (follow) {
        if (!reaches || !FillEntry(st, entry)) return false;
        entry.IsLink = true;
        return true;
    }
    return FillLinkEntry(dirFd, name, lst, entry);
}
}  // namespace

std::vector<TSearchEntry> ListDirectory(const std::string& dir, uint32_t attrFilter, TLinkHandling links,
                                        int* error, std::vector<TSearchEntry>* specials) {
    std::vector<TSearchEntry> out;
    if (error) *error = 0;
    // An empty dir lists the current directory.
    const std::string path = dir.empty() ? std::string(".") : dir;
    std::unique_ptr<DIR, DirCloser> d(::opendir(path.c_str()));
    if (!d) {
        if (error) *error = errno;
        return out;
    }
    int dfd = ::dirfd(d.get());
    // These are the bits of faSpecialFiles that attrFilter lacks; an entry carrying any of them is
    // dropped.
    uint32_t excluded = ~attrFilter & faSpecialFiles;
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared first to tell the
        // two apart.
        errno = 0;
        dirent* e = ::readdir(d.get());
        if (!e) {
            if (errno != 0 && error) *error = errno;
            break;
        }
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        TSearchEntry entry;
        // Name is set before MakeEntry because AttributesFromMode reads it, and a special entry
        // must carry it. e->d_name stays valid until the next readdir.
        entry.Name = std::move(name);
        if (!MakeEntry(dfd, e->d_name, links, entry)) {
            // A failed stat or an unreadable link leaves Special empty and is dropped silently.
            if (specials && !entry.Special.empty()) specials->push_back(std::move(entry));
            continue;
        }
        if (entry.Attr & excluded) continue;
        out.push_back(std::move(entry));
    }
    // readdir gives no order, so the result is sorted by byte-wise comparison of names.
    std::sort(out.begin(), out.end(), [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
    return out;
}

std::optional<TSearchEntry> LookUpEntry(const std::string& path, TLinkHandling links) {
    const std::string& p = path;
    if (p.empty()) return std::nullopt;
    TSearchEntry entry;
    // The name is the last part of the path without its trailing separator: "/a/b/" gives "b".
    entry.Name = ExtractFileName(ExcludeTrailingPathDelimiter(p));
    // A trailing separator asks for what the path leads to, as the shell's "link/" does.
    if (p.size() > 1 && p.back() == '/') links = TLinkHandling::Follow;
    const std::string bare = ExcludeTrailingPathDelimiter(p);
    // AT_FDCWD resolves a relative path against the current directory.
    if (!MakeEntry(AT_FDCWD, bare.c_str(), links, entry)) return std::nullopt;
    return entry;
}

}  // namespace sorvel
