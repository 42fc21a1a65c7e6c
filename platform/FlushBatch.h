// Extracted files that reach the disk together: each file's write-back starts as soon as it is written, and
// the batch waits for all of them at once (one wait instead of one per file), then puts them in place and
// makes their directories' new names durable. A file replaces its old copy only after its data are on disk.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/DirectoryHandle.h"
#include "platform/PendingFile.h"

namespace sorvel {

class TFlushBatch {
public:
    // A batch is completed when it holds this many files or bytes (each file holds two descriptors).
    static constexpr size_t kMaxFiles = 128;
    static constexpr uint64_t kMaxBytes = 64ull << 20;

    // Takes a prepared file (TPendingFile::Prepare) of the given size, shown in messages as displayName.
    void Add(std::unique_ptr<TPendingFile> file, uint64_t bytes, std::string displayName);
    // True when a file of the batch goes to name leaf in the directory dir: it must be in place before
    // anything looks at that name.
    bool Holds(const TDirectoryHandle& dir, const std::string& leaf) const;
    bool Full() const { return m_files.size() >= kMaxFiles || m_bytes >= kMaxBytes; }
    bool Empty() const { return m_files.empty(); }

    // Waits for the data of every file, renames each over its final name and flushes the directories.
    // Returns the display names of the files that failed (their data may not be on disk, or their name
    // is not in place or not durable); empty when all of them are safely in place. The batch is empty
    // afterwards; a file that failed before its rename is removed.
    std::vector<std::string> Complete();

private:
    struct TEntry {
        std::unique_ptr<TPendingFile> File;
        std::string DisplayName;
        dev_t Device = 0;  // of the directory
        ino_t Inode = 0;
        bool Known = false;  // Device and Inode are set
    };
    std::vector<TEntry> m_files;
    std::unordered_set<std::string> m_leaves;
    uint64_t m_bytes = 0;
};

}  // namespace sorvel
