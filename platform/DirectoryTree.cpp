// Removal works on a list of directories gathered depth first and removed from the last to the first,
// so that each directory goes after everything below it.
#include "platform/DirectoryTree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Paths.h"

namespace sorvel {
namespace {

struct TDirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Deletes the directory's non-directory entries and appends its subdirectories, depth first.
bool DeleteFilesBelow(const std::string& dir, std::vector<std::string>& dirs) {
    // A read-only directory would keep its entries: give the owner write access first.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    if ((st.st_mode & S_IRWXU) != S_IRWXU && ::chmod(dir.c_str(), st.st_mode | S_IRWXU) != 0) return false;
    std::vector<std::string> subdirs;
    {
        std::unique_ptr<DIR, TDirCloser> d(::opendir(dir.c_str()));
        if (!d) return false;
        while (const dirent* e = ::readdir(d.get())) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = dir + name;
            if (::lstat(path.c_str(), &st) != 0) return false;
            if (S_ISDIR(st.st_mode))
                subdirs.push_back(path + "/");
            else if (::unlink(path.c_str()) != 0)
                return false;
        }
    }
    for (const auto& sub : subdirs) {
        dirs.push_back(sub);
        if (!DeleteFilesBelow(sub, dirs)) return false;
    }
    return true;
}

}  // namespace

std::string CreatePrivateTempDir(const std::string& tempDir) {
    std::string templ = IncludeTrailingPathDelimiter(tempDir) + "sorvel-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) return {};
    return templ + "/";
}

void RemoveDirectoryTree(const std::string& dir) {
    if (dir.empty()) return;
    std::vector<std::string> dirs{IncludeTrailingPathDelimiter(dir)};
    struct stat st {};
    // The tree's root must be a real directory: a link in its place is not followed.
    if (::lstat(ExcludeTrailingPathDelimiter(dirs[0]).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (!DeleteFilesBelow(dirs[0], dirs)) return;
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it)
        if (::rmdir(it->c_str()) != 0) return;
}

}  // namespace sorvel
