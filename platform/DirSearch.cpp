#include "platform/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Fills entry from st (followed) and lst's link flag; false for what cannot be archived.
bool FillEntry(const struct stat& st, TSearchEntry& entry) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    entry.Attr = AttributesFromMode(st.st_mode, entry.Name);
    entry.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
    entry.Time = DateTimeToDos(st.st_mtime);
    entry.Device = uint64_t(st.st_dev);
    entry.Inode = uint64_t(st.st_ino);
    return true;
}
}  // namespace

std::vector<TSearchEntry> ListDirectory(const std::string& dir, uint32_t attrFilter) {
    std::vector<TSearchEntry> out;
    std::string path = dir.empty() ? std::string(".") : ToPlatformSeparators(dir);
    std::unique_ptr<DIR, DirCloser> d(::opendir(path.c_str()));
    if (!d) return out;
    int dfd = ::dirfd(d.get());
    uint32_t excluded = ~attrFilter & faSpecialFiles;
    while (dirent* e = ::readdir(d.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, 0) != 0) continue;
        TSearchEntry entry;
        entry.Name = std::move(name);
        if (!FillEntry(st, entry) || (entry.Attr & excluded)) continue;
        // The directory entry's own type tells a link without a second look where the file system says it.
        if (e->d_type == DT_LNK) {
            entry.IsLink = true;
        } else if (e->d_type == DT_UNKNOWN) {
            struct stat lst {};
            entry.IsLink = ::fstatat(dfd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
        }
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
    return out;
}

std::optional<TSearchEntry> LookUpEntry(const std::string& path) {
    std::string p = ToPlatformSeparators(path);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return std::nullopt;
    TSearchEntry entry;
    entry.Name = ExtractFileName(ExcludeTrailingPathDelimiter(p));
    if (!FillEntry(st, entry)) return std::nullopt;
    struct stat lst {};
    entry.IsLink = ::lstat(ExcludeTrailingPathDelimiter(p).c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    return entry;
}

}  // namespace sorvel
