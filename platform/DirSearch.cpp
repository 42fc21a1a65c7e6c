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
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        TSearchEntry entry;
        entry.Attr = AttributesFromMode(st.st_mode, name);
        if (entry.Attr & excluded) continue;
        struct stat lst {};
        entry.IsLink = ::fstatat(dfd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
        entry.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
        entry.Time = DateTimeToDos(st.st_mtime);
        entry.Name = std::move(name);
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
    return out;
}

}  // namespace sorvel
