#include "platform/FlushBatch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/FaultHook.h"

namespace sorvel {

namespace {

// Before Linux 5.8 syncfs wrote everything but did not report a failed write-back; each file is then flushed
// on its own, which does.
bool SyncReportsFailures() {
    struct utsname u {};
    if (::uname(&u) != 0) return false;
    int major = 0, minor = 0;
    if (std::sscanf(u.release, "%d.%d", &major, &minor) != 2) return false;
    return major > 5 || (major == 5 && minor >= 8);
}

size_t MaxFilesFor(size_t wanted) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    // Half of what is left after a reserve for the rest of the program; at least a few.
    const rlim_t usable = limit.rlim_cur > 256 ? (limit.rlim_cur - 128) / 2 : 16;
    return std::clamp<size_t>(size_t(usable), 16, wanted);
}

bool SyncFileSystemOnce(int fd) {
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && !plan->Admit(TFileOp::foSyncFileSystem)) return false;
    return ::syncfs(fd) == 0;
}

}  // namespace

// A failed synchronisation may have reported a failure of a later batch's file (written early by a worker and
// written back by this synchronisation): a file system that failed once is not trusted again in this run, its
// files are flushed one by one.
bool TFlushBatch::SyncFileSystem(const TFileSystem& fs) {
    if (std::find(m_failedDevices.begin(), m_failedDevices.end(), fs.Device) != m_failedDevices.end()) return false;
    if (SyncFileSystemOnce(fs.SyncFd)) return true;
    m_failedDevices.push_back(fs.Device);
    return false;
}

TFlushBatch::TFlushBatch() : m_maxFiles(MaxFilesFor(kMaxFiles)), m_syncReportsFailures(SyncReportsFailures()) {}

TFlushBatch::~TFlushBatch() { Clear(); }

void TFlushBatch::Clear() {
    m_files.clear();  // removes the temporaries of files not placed, through the directories below
    m_leaves.clear();
    for (const TDir& d : m_dirs) ::close(d.Fd);
    m_dirs.clear();
    m_dirIndex.clear();
    for (const TFileSystem& f : m_fileSystems) ::close(f.SyncFd);
    m_fileSystems.clear();
    m_bytes = 0;
}

bool TFlushBatch::Add(std::unique_ptr<TPendingFile>& file, uint64_t bytes, std::string displayName) {
    struct stat st {};
    if (::fstat(file->DirectoryFd(), &st) != 0) return false;
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    auto found = m_dirIndex.find(key);
    // A file written before it was taken (by a worker, unnamed) names an older descriptor of its file system,
    // opened before its data were written; the batch's synchronisation goes through that one then.
    const bool early = file->SyncSince() != file->Handle();
    size_t fs = 0;
    while (fs < m_fileSystems.size() && m_fileSystems[fs].Device != st.st_dev) ++fs;
    if (fs == m_fileSystems.size() || (early && !m_fileSystems[fs].Early)) {
        struct stat since {};
        const bool useEarly = early && ::fstat(file->SyncSince(), &since) == 0 && since.st_dev == st.st_dev;
        if (fs == m_fileSystems.size() || useEarly) {
            const int syncFd = ::fcntl(useEarly ? file->SyncSince() : file->Handle(), F_DUPFD_CLOEXEC, 0);
            if (syncFd < 0) return false;
            if (fs == m_fileSystems.size()) {
                m_fileSystems.push_back({st.st_dev, syncFd, useEarly});
            } else {
                ::close(m_fileSystems[fs].SyncFd);
                m_fileSystems[fs].SyncFd = syncFd;
                m_fileSystems[fs].Early = true;
            }
        }
    }
    if (found == m_dirIndex.end()) {
        const int dirFd = ::fcntl(file->DirectoryFd(), F_DUPFD_CLOEXEC, 0);
        if (dirFd < 0) return false;
        m_dirs.push_back({dirFd, fs});
        found = m_dirIndex.emplace(key, m_dirs.size() - 1).first;
    }
    const size_t dir = found->second;
    file->UseDirectory(m_dirs[dir].Fd);
    m_leaves.emplace(file->FinalName(), dir);
    m_files.push_back({std::move(file), std::move(displayName), dir});
    m_bytes += bytes;
    return true;
}

bool TFlushBatch::Holds(const TDirectoryHandle& dir, const std::string& leaf) const {
    auto [first, last] = m_leaves.equal_range(leaf);
    if (first == last) return false;
    struct stat st {};
    if (::fstat(dir.Fd(), &st) != 0) return true;  // cannot tell: as if it did
    const auto found = m_dirIndex.find({st.st_dev, st.st_ino});
    if (found == m_dirIndex.end()) return false;
    for (auto it = first; it != last; ++it)
        if (it->second == found->second) return true;
    return false;
}

std::vector<std::string> TFlushBatch::Complete() {
    // The files are whole: they get their modes now, so that the synchronisation below covers those too.
    for (TEntry& e : m_files) e.File->ApplyMode();
    // One synchronisation of each file system instead of one flush per file. Should it fail, each file is
    // flushed on its own (Confirm) to learn which of them were lost.
    // A synchronisation also waits for whatever other programs have written to the file system: a few files
    // are cheaper flushed one by one, which waits for nobody else.
    const bool wholeFileSystems = m_syncReportsFailures && m_files.size() >= kFewFiles;
    std::vector<bool> synced(m_fileSystems.size(), false);
    if (wholeFileSystems)
        for (size_t fs = 0; fs < m_fileSystems.size(); ++fs) synced[fs] = SyncFileSystem(m_fileSystems[fs]);
    std::vector<bool> ok(m_files.size(), false);
    for (size_t i = 0; i < m_files.size(); ++i) {
        TEntry& e = m_files[i];
        ok[i] = e.File->Confirm(synced[m_dirs[e.Dir].FileSystem]) && e.File->Place();
        if (ok[i]) m_dirs[e.Dir].Placed = true;
    }
    // The new names: once more each file system, or each directory that got a file when that fails.
    for (size_t fs = 0; fs < m_fileSystems.size(); ++fs) {
        bool placed = false;
        for (const TDir& d : m_dirs) placed = placed || (d.FileSystem == fs && d.Placed);
        if (!placed || (wholeFileSystems && SyncFileSystem(m_fileSystems[fs]))) continue;
        for (TDir& d : m_dirs)
            if (d.FileSystem == fs && d.Placed) d.Durable = ::fsync(d.Fd) == 0;
    }
    std::vector<std::string> failed;
    for (size_t i = 0; i < m_files.size(); ++i)
        if (!ok[i] || !m_dirs[m_files[i].Dir].Durable) failed.push_back(m_files[i].DisplayName);
    Clear();
    return failed;
}

}  // namespace sorvel
