// The adding unit: the disk search of AddFiles and the entry of one file, directory or memory item into
// the working directory (new, or replacing an item of the same stored name as OverwriteMode says).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sorvel {

class TBaseArchiver;
struct TSearchEntry;

// The state one AddFiles search carries through its recursion.
struct TAddSearch {
    std::string Base;                     // the absolute BaseDir, without a trailing separator
    std::vector<std::string> Exclusions;  // ExclusionMasks and the archive's own absolute path
    // The archive file's identity, so that it is never added under another path (a link, say).
    bool HasArchiveIdentity = false;
    uint64_t ArchiveDevice = 0;
    uint64_t ArchiveInode = 0;
};

class TItemAdder {
public:
    // Search: the running AddFiles search (it must outlive the adder); none for a memory item.
    explicit TItemAdder(TBaseArchiver& Engine, const TAddSearch* Search = nullptr)
        : m_engine(Engine), m_search(Search) {}

    // Enters the files that Mask finds in Dir (and below it, with Recurse) that the search does not exclude.
    void SearchFiles(const std::string& Dir, const std::string& BaseDir, const std::string& Mask, bool Recurse);
    // Enters FileName (a disk file when IsDiskFile, with its attributes and time as the search found them;
    // null: looked up on disk) under its stored name below BaseDir. Returns the index of the new or
    // replaced entry, or -1.
    int AddOrReplaceItem(const std::string& FileName, const std::string& BaseDir, bool IsDiskFile,
                         const TSearchEntry* Found = nullptr);

private:
    void InitNewItem(int Index, const std::string& FileName, bool IsDiskFile, const TSearchEntry* Found);
    // Enters one entry found in directory Dir (absolute, with its separator); false when it was excluded.
    bool AddFoundEntry(const std::string& Dir, const TSearchEntry& Entry);

    TBaseArchiver& m_engine;
    const TAddSearch* m_search;
};

}  // namespace sorvel
