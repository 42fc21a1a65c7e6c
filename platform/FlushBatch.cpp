#include "platform/FlushBatch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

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

bool SyncFileSystem(int fd) {
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && !plan->Admit(TFileOp::foSyncFileSystem)) return false;
    return ::syncfs(fd) == 0;
}

}  // namespace

TFlushBatch::TFlushBatch(bool background)
    : m_maxFiles(MaxFilesFor(kMaxFiles)),
      m_syncReportsFailures(SyncReportsFailures()),
      m_faultPlan(ThreadFileFaultPlan()) {
    if (!background) return;
    try {
        m_flusher = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: everything is flushed by Complete.
    }
}

TFlushBatch::~TFlushBatch() {
    if (m_flusher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_flusher.join();
    }
    Clear();
}

void TFlushBatch::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting.clear();  // removes the temporaries of files not placed, through the directories below
    m_ready.clear();
    m_leaves.clear();
    m_placed.clear();
    for (int fd : m_dirFds) ::close(fd);
    m_dirFds.clear();
    m_dirIndex.clear();
    for (const TFileSystem& f : m_fileSystems) ::close(f.SyncFd);
    m_fileSystems.clear();
    for (int fd : m_retiredSyncFds) ::close(fd);
    m_retiredSyncFds.clear();
    m_added = 0;
    m_inFlight = 0;
    m_inFlightBytes = 0;
    m_waitingBytes = 0;
}

bool TFlushBatch::Add(std::unique_ptr<TPendingFile>& file, uint64_t bytes, std::string displayName) {
    struct stat st {};
    if (::fstat(file->DirectoryFd(), &st) != 0) return false;
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t fs = 0;
        while (fs < m_fileSystems.size() && m_fileSystems[fs].Device != st.st_dev) ++fs;
        // A file written before it was taken (by an extraction worker, unnamed) names an older descriptor of its
        // file system, opened before its data were written: the synchronisations go through that one then.
        const bool early = file->SyncSince() != file->Handle();
        if (fs == m_fileSystems.size() || (early && !m_fileSystems[fs].Early)) {
            struct stat since {};
            const bool useEarly = early && ::fstat(file->SyncSince(), &since) == 0 && since.st_dev == st.st_dev;
            if (fs == m_fileSystems.size() || useEarly) {
                const int syncFd = ::fcntl(useEarly ? file->SyncSince() : file->Handle(), F_DUPFD_CLOEXEC, 0);
                if (syncFd < 0) return false;
                if (fs == m_fileSystems.size()) {
                    m_fileSystems.push_back({st.st_dev, syncFd, useEarly});
                } else {
                    m_retiredSyncFds.push_back(m_fileSystems[fs].SyncFd);
                    m_fileSystems[fs].SyncFd = syncFd;
                    m_fileSystems[fs].Early = true;
                }
            }
        }
        auto found = m_dirIndex.find(key);
        if (found == m_dirIndex.end()) {
            const int dirFd = ::fcntl(file->DirectoryFd(), F_DUPFD_CLOEXEC, 0);
            if (dirFd < 0) return false;
            m_dirFds.push_back(dirFd);
            found = m_dirIndex.emplace(key, m_dirFds.size() - 1).first;
        }
        const size_t dir = found->second;
        file->UseDirectory(m_dirFds[dir]);
        m_leaves.emplace(file->FinalName(), dir);
        m_waiting.push_back({std::move(file), std::move(displayName), dir, m_dirFds[dir], fs, bytes});
        ++m_added;
        ++m_inFlight;
        m_inFlightBytes += bytes;
        m_waitingBytes += bytes;
        wake = m_waiting.size() == kStartFiles || (m_waitingBytes >= kStartBytes && m_waitingBytes - bytes < kStartBytes);
    }
    if (wake) m_wake.notify_one();
    return true;
}

bool TFlushBatch::Holds(const TDirectoryHandle& dir, const std::string& leaf) const {
    std::lock_guard<std::mutex> lock(m_mutex);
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

bool TFlushBatch::Full() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inFlight >= m_maxFiles || m_inFlightBytes >= kMaxBytes;
}

bool TFlushBatch::Empty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inFlight == 0 && m_failed.empty() && m_placed.empty();
}

std::vector<TFlushBatch::TFileSystem> TFlushBatch::FileSystems(size_t& added) {
    std::lock_guard<std::mutex> lock(m_mutex);
    added = m_added;
    return m_fileSystems;  // the descriptors stay open until Clear, which waits for the flusher
}

std::vector<char> TFlushBatch::SyncFileSystems(const std::vector<TFileSystem>& fileSystems,
                                               const std::vector<char>& touched, size_t files) {
    std::vector<char> synced(fileSystems.size(), 0);
    // A synchronisation also waits for whatever other programs have written to the file system: a batch of a
    // few files is cheaper flushed file by file, which waits for nobody else.
    if (!m_syncReportsFailures || m_syncFailed || files < kFewFiles) return synced;
    for (size_t fs = 0; fs < fileSystems.size(); ++fs)
        if (touched[fs]) {
            synced[fs] = SyncFileSystem(fileSystems[fs].SyncFd);
            if (!synced[fs]) m_syncFailed = true;
        }
    return synced;
}

void TFlushBatch::SettlePlaced(const std::vector<TPlaced>& names, const std::vector<char>& synced,
                               std::vector<std::string>& failed) {
    // Durable with the synchronisation of their file system; otherwise each directory is flushed once.
    std::map<size_t, bool> dirDurable;
    for (const TPlaced& p : names) {
        if (synced[p.FileSystem]) continue;
        auto [it, fresh] = dirDurable.emplace(p.Dir, true);
        if (fresh) it->second = ::fsync(p.DirFd) == 0;
        if (!it->second) failed.push_back(p.DisplayName);
    }
}

void TFlushBatch::Failed(std::vector<std::string> names) {
    if (names.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed.insert(m_failed.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

void TFlushBatch::Run() {
    ThreadFileFaultPlan() = m_faultPlan;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            return m_stop || m_completing ||
                   (!m_waiting.empty() && (m_waiting.size() >= kStartFiles || m_waitingBytes >= kStartBytes));
        });
        if (m_stop) break;
        if (!m_waiting.empty()) {
            std::vector<TEntry> part = std::move(m_waiting);
            m_waiting.clear();
            m_waitingBytes = 0;
            lock.unlock();
            FlushPart(part);
            part.clear();  // the temporaries of failed files go
            lock.lock();
            continue;  // more may have come meanwhile
        }
        if (m_completing) {
            m_completing = false;
            m_idle.notify_all();
        }
    }
}

void TFlushBatch::FlushPart(std::vector<TEntry>& part) {
    size_t added = 0;
    const std::vector<TFileSystem> fileSystems = FileSystems(added);
    // The names placed so far: the synchronisation below makes them durable.
    std::vector<TPlaced> names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        names.swap(m_placed);
    }
    // The files are whole: they get their modes now, so that the synchronisation below covers those too.
    for (TEntry& e : part) e.File->ApplyMode();
    // One synchronisation of each file system instead of one flush per file. Should it fail, each file is
    // flushed on its own (Confirm) to learn which of them were lost, and so is every later file: a failure it
    // found may belong to a file written after it began.
    std::vector<char> touched(fileSystems.size(), 0);
    for (const TEntry& e : part) touched[e.FileSystem] = 1;
    for (const TPlaced& p : names) touched[p.FileSystem] = 1;
    const std::vector<char> synced = SyncFileSystems(fileSystems, touched, added);
    std::vector<std::string> failed;
    SettlePlaced(names, synced, failed);
    // The files whose data are on disk wait for the caller to put them in place: a rename here would wait for
    // the directory the caller is creating the next files in.
    std::vector<TEntry> ready;
    for (TEntry& e : part) {
        if (e.File->Confirm(synced[e.FileSystem] != 0)) ready.push_back(std::move(e));
        else failed.push_back(e.DisplayName);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const TEntry& e : part)
        if (e.File) Forget(e);
    for (TEntry& e : ready) m_ready.push_back(std::move(e));
    m_failed.insert(m_failed.end(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
}

void TFlushBatch::Forget(const TEntry& e) {
    auto [first, last] = m_leaves.equal_range(e.File->FinalName());
    for (auto it = first; it != last; ++it)
        if (it->second == e.Dir) {
            m_leaves.erase(it);
            break;
        }
    --m_inFlight;
    m_inFlightBytes -= e.Bytes;
}

std::vector<std::string> TFlushBatch::PlaceFlushed() {
    std::vector<TEntry> ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ready.swap(m_ready);
    }
    std::vector<TPlaced> placed;
    std::vector<std::string> failed;
    for (TEntry& e : ready) {
        if (e.File->Place()) placed.push_back({e.DisplayName, e.Dir, e.DirFd, e.FileSystem});
        else failed.push_back(e.DisplayName);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const TEntry& e : ready) Forget(e);
    m_placed.insert(m_placed.end(), placed.begin(), placed.end());
    failed.insert(failed.begin(), std::make_move_iterator(m_failed.begin()), std::make_move_iterator(m_failed.end()));
    m_failed.clear();
    return failed;
}

void TFlushBatch::SettleNames() {
    size_t added = 0;
    const std::vector<TFileSystem> fileSystems = FileSystems(added);
    std::vector<TPlaced> names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        names.swap(m_placed);
    }
    if (names.empty()) return;
    std::vector<char> touched(fileSystems.size(), 0);
    for (const TPlaced& p : names) touched[p.FileSystem] = 1;
    const std::vector<char> synced = SyncFileSystems(fileSystems, touched, added);
    std::vector<std::string> failed;
    SettlePlaced(names, synced, failed);
    Failed(std::move(failed));
}

std::vector<std::string> TFlushBatch::Complete() {
    if (m_flusher.joinable()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_completing = true;
        m_wake.notify_one();
        m_idle.wait(lock, [this] { return !m_completing; });
    } else {
        std::vector<TEntry> part;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            part.swap(m_waiting);
            m_waitingBytes = 0;
        }
        if (!part.empty()) FlushPart(part);
    }
    // The flusher is idle now: the last files go in place, and their names reach the disk.
    std::vector<std::string> failed = PlaceFlushed();
    SettleNames();
    std::vector<std::string> late = PlaceFlushed();  // the names' failures
    failed.insert(failed.end(), late.begin(), late.end());
    Clear();
    return failed;
}

}  // namespace sorvel
