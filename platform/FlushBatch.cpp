#include "platform/FlushBatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace sorvel {

void TFlushBatch::Add(std::unique_ptr<TPendingFile> file, uint64_t bytes, std::string displayName) {
    TEntry entry{std::move(file), std::move(displayName)};
    struct stat st {};
    if (::fstat(entry.File->DirectoryFd(), &st) == 0) {
        entry.Device = st.st_dev;
        entry.Inode = st.st_ino;
        entry.Known = true;
    }
    m_leaves.insert(entry.File->FinalName());
    m_files.push_back(std::move(entry));
    m_bytes += bytes;
}

bool TFlushBatch::Holds(const TDirectoryHandle& dir, const std::string& leaf) const {
    if (!m_leaves.count(leaf)) return false;
    struct stat st {};
    if (::fstat(dir.Fd(), &st) != 0) return true;  // cannot tell: as if it did
    for (const TEntry& e : m_files)
        if (e.File->FinalName() == leaf && (!e.Known || (e.Device == st.st_dev && e.Inode == st.st_ino))) return true;
    return false;
}

std::vector<std::string> TFlushBatch::Complete() {
    std::vector<TEntry> files = std::exchange(m_files, {});
    m_bytes = 0;
    m_leaves.clear();
    std::vector<std::string> failed;
    // Write-back of every file is under way already: the first waits take the time, the rest find their
    // data written.
    std::vector<bool> ok(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) ok[i] = files[i].File->Flush();
    // Each directory once, however many files went there (a directory is known by device and inode, as
    // every file holds a descriptor of its own).
    struct TDir {
        dev_t Device;
        ino_t Inode;
        int Fd;
        bool SyncOk = false;
    };
    std::vector<TDir> dirs;
    std::vector<size_t> dirOf(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ok[i]) continue;
        if (!files[i].Known || !files[i].File->Place()) {
            ok[i] = false;
            continue;
        }
        size_t d = 0;
        while (d < dirs.size() && (dirs[d].Device != files[i].Device || dirs[d].Inode != files[i].Inode)) ++d;
        if (d == dirs.size()) dirs.push_back({files[i].Device, files[i].Inode, files[i].File->DirectoryFd()});
        dirOf[i] = d;
    }
    for (TDir& dir : dirs) dir.SyncOk = ::fsync(dir.Fd) == 0;
    for (size_t i = 0; i < files.size(); ++i)
        if (!ok[i] || !dirs[dirOf[i]].SyncOk) failed.push_back(files[i].DisplayName);
    return failed;
}

}  // namespace sorvel
