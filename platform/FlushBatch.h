// Extracted files that reach the disk together. Flushing each file on its own costs one journal commit and one
// cache flush of the device per file; the batch instead synchronises each file system it touched once for many
// files, renames those files over their final names and makes the new names durable with a later
// synchronisation (a run of only a few files is flushed file by file, see kFewFiles). A flusher thread does this
// for the files finished so far while the caller writes the next ones, so that the end of a run waits only for
// its last few files and one synchronisation of the names. A file replaces its old copy only after its data are
// on disk, and the command learns of every file whose data or name may not be.
#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/DirectoryHandle.h"
#include "platform/FaultHook.h"
#include "platform/PendingFile.h"

namespace sorvel {

class TFlushBatch {
public:
    // At most this many files or bytes wait at a time (Full). Each waiting file holds a descriptor, so a low
    // limit on open files lowers the count (MaxFiles).
    static constexpr size_t kMaxFiles = 2048;
    static constexpr uint64_t kMaxBytes = 256ull << 20;
    // A batch of fewer files is flushed file by file and directory by directory.
    static constexpr size_t kFewFiles = 8;
    // The flusher takes the files waiting once there are this many of them, or this many bytes: small rounds
    // (each one synchronisation) keep the part left for the end of a run small.
    static constexpr size_t kStartFiles = kFewFiles;
    static constexpr uint64_t kStartBytes = 256u << 10;

    // background: flush on a thread of its own while files are added (without it, or when no thread can be
    // started, everything waits for Complete).
    explicit TFlushBatch(bool background = true);
    // Stops the flusher after its current step; files not yet in place are removed.
    ~TFlushBatch();
    TFlushBatch(const TFlushBatch&) = delete;
    TFlushBatch& operator=(const TFlushBatch&) = delete;

    // Takes a prepared file (TPendingFile::Prepare) of the given size, shown in messages as displayName. False
    // when its directory cannot be held: the file then stays with the caller, to be finished on its own.
    bool Add(std::unique_ptr<TPendingFile>& file, uint64_t bytes, std::string displayName);
    // True when a file of the batch that is not yet in place goes to name leaf in the directory dir: it must
    // be in place before anything looks at that name.
    bool Holds(const TDirectoryHandle& dir, const std::string& leaf) const;
    // Too many files or bytes are waiting: Complete before adding more.
    bool Full() const;
    bool Empty() const;
    size_t MaxFiles() const { return m_maxFiles; }

    // Puts in place the files whose data the flusher found durable (on the calling thread: a rename from the
    // flusher would wait for the directory the caller creates the next files in) and returns the display names
    // of the files that failed so far (see Complete), each told once.
    std::vector<std::string> PlaceFlushed();
    // Waits until the data of every file are on disk, renames each over its final name and makes the new names
    // durable. Returns the display names of the files that failed and were not told by PlaceFlushed (their data
    // may not be on disk, or their name is not in place or not durable); empty when all of them are safely in
    // place. The batch is empty afterwards; a file that failed before its rename is removed.
    std::vector<std::string> Complete();

private:
    struct TFileSystem {
        dev_t Device;
        // A duplicate of the descriptor of the first file there: opened before any of the batch's data were
        // written, its synchronisations report every write-back failure since (each one those since the last).
        // (Or, once a file written before it was taken came, of the earlier descriptor it names:
        // TPendingFile::SyncSince.)
        int SyncFd;
        bool Early = false;
    };
    struct TEntry {
        std::unique_ptr<TPendingFile> File;
        std::string DisplayName;
        size_t Dir;
        int DirFd;
        size_t FileSystem;
        uint64_t Bytes;
    };
    // A file in place whose new name has not yet been made durable.
    struct TPlaced {
        std::string DisplayName;
        size_t Dir;
        int DirFd;
        size_t FileSystem;
    };

    void Run();
    // Synchronises for part (and for the names placed before), confirms its files and hands them to the
    // caller to be placed. Runs on the flusher, or on the caller when there is none; takes the lock for the
    // shared state only.
    void FlushPart(std::vector<TEntry>& part);
    // A file is no longer waiting (placed or failed). Under the lock.
    void Forget(const TEntry& e);
    // Makes the names placed so far durable.
    void SettleNames();
    // The file systems' synchronisations for the flagged ones (none in a batch of fewer than kFewFiles files,
    // or once one failed); true for each that succeeded.
    std::vector<char> SyncFileSystems(const std::vector<TFileSystem>& fileSystems, const std::vector<char>& touched,
                                      size_t files);
    // The names placed so far are durable where their file system was synchronised; the others' directories
    // are flushed, and the files of a directory that fails go to failed.
    void SettlePlaced(const std::vector<TPlaced>& names, const std::vector<char>& synced,
                      std::vector<std::string>& failed);
    // The state both threads share is guarded by m_mutex; m_syncFailed belongs to whichever thread
    // synchronises (the flusher, or the caller once the flusher is idle).
    // The file systems so far, and how many files the batch has been given.
    std::vector<TFileSystem> FileSystems(size_t& added);
    void Failed(std::vector<std::string> names);
    void Clear();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // to the flusher: work, completion or stop
    std::condition_variable m_idle;  // to the caller: completion done
    std::vector<int> m_dirFds;       // our own descriptors of the directories, by index
    std::map<std::pair<dev_t, ino_t>, size_t> m_dirIndex;
    std::vector<TFileSystem> m_fileSystems;
    std::vector<int> m_retiredSyncFds;  // replaced by an earlier one, but maybe still in the flusher's hands
    std::vector<TEntry> m_waiting;    // added, not yet taken by the flusher
    std::vector<TEntry> m_ready;      // data on disk, to be placed by the caller
    std::vector<TPlaced> m_placed;    // in place, names not yet durable
    std::unordered_multimap<std::string, size_t> m_leaves;  // final names not yet in place -> directory
    size_t m_added = 0;               // files given to the batch since it was last completed
    size_t m_inFlight = 0;            // added, not yet in place or failed
    uint64_t m_inFlightBytes = 0;
    uint64_t m_waitingBytes = 0;
    std::vector<std::string> m_failed;
    bool m_completing = false;
    bool m_stop = false;

    bool m_syncFailed = false;  // once a synchronisation failed, every later file and directory is flushed alone

    size_t m_maxFiles;
    bool m_syncReportsFailures;  // a file system's synchronisation reports lost write-backs (Linux 5.8 on)
    IFileFaultPlan* m_faultPlan;  // the creating thread's, for the flusher too
    std::thread m_flusher;        // last: started once the rest is set up
};

}  // namespace sorvel
