// Extracted files that reach the disk together. Flushing each file on its own costs one journal commit and one
// cache flush of the device per file; a batch instead writes its files, synchronises each file system it
// touched once, renames the files over their final names and synchronises once more for the new names (a batch
// of only a few files is flushed file by file, see kFewFiles). A file
// replaces its old copy only after its data are on disk, and the command learns of every file whose data or
// name may not be.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/DirectoryHandle.h"
#include "platform/PendingFile.h"

namespace sorvel {

class TFlushBatch {
public:
    // A batch is completed when it holds this many files or bytes. Each waiting file holds a descriptor, so a
    // low limit on open files lowers the count (MaxFiles).
    static constexpr size_t kMaxFiles = 2048;
    static constexpr uint64_t kMaxBytes = 256ull << 20;
    // A batch of fewer files is flushed file by file and directory by directory.
    static constexpr size_t kFewFiles = 8;

    TFlushBatch();
    ~TFlushBatch();
    TFlushBatch(const TFlushBatch&) = delete;
    TFlushBatch& operator=(const TFlushBatch&) = delete;

    // Takes a prepared file (TPendingFile::Prepare) of the given size, shown in messages as displayName. False
    // when its directory cannot be held: the file then stays with the caller, to be finished on its own.
    bool Add(std::unique_ptr<TPendingFile>& file, uint64_t bytes, std::string displayName);
    // True when a file of the batch goes to name leaf in the directory dir: it must be in place before
    // anything looks at that name.
    bool Holds(const TDirectoryHandle& dir, const std::string& leaf) const;
    bool Full() const { return m_files.size() >= m_maxFiles || m_bytes >= kMaxBytes; }
    bool Empty() const { return m_files.empty(); }
    size_t MaxFiles() const { return m_maxFiles; }

    // Waits until the data of every file are on disk, renames each over its final name and makes the new names
    // durable. Returns the display names of the files that failed (their data may not be on disk, or their
    // name is not in place or not durable); empty when all of them are safely in place. The batch is empty
    // afterwards; a file that failed before its rename is removed.
    std::vector<std::string> Complete();

private:
    struct TDir {
        int Fd;  // our own descriptor of the directory
        size_t FileSystem;
        bool Placed = false;  // a file was renamed into it in this batch
        bool Durable = true;
    };
    struct TFileSystem {
        dev_t Device;
        // A duplicate of the descriptor of the batch's first file there: opened before any of the batch's data
        // were written, its synchronisation reports every write-back failure since. (Or, when a file of the
        // batch was written before it was taken, of the earlier descriptor that file names.)
        int SyncFd;
        bool Early = false;  // SyncFd is a file's earlier descriptor (TPendingFile::SyncSince)
    };
    bool SyncFileSystem(const TFileSystem& fs);
    struct TEntry {
        std::unique_ptr<TPendingFile> File;
        std::string DisplayName;
        size_t Dir;
    };
    void Clear();

    // m_files must go before the directories their temporaries are removed through.
    std::vector<TDir> m_dirs;
    std::map<std::pair<dev_t, ino_t>, size_t> m_dirIndex;
    std::vector<TFileSystem> m_fileSystems;
    std::vector<TEntry> m_files;
    std::unordered_multimap<std::string, size_t> m_leaves;  // final name -> directory
    uint64_t m_bytes = 0;
    size_t m_maxFiles;
    std::vector<dev_t> m_failedDevices;  // whose synchronisation failed in this run (kept from batch to batch)
    bool m_syncReportsFailures;  // a file system's synchronisation reports lost write-backs (Linux 5.8 on)
};

}  // namespace sorvel
