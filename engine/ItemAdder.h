// The adding unit: the disk search of AddFiles and the entry of one file, directory or memory item into
// the working directory (new, or replacing an item of the same stored name as OverwriteMode says).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/Types.h"

namespace sorvel {

class TDZVDirManager;
class TDZVOptions;
struct TSearchEntry;
enum class TLinkHandling;

// How a new item is coded: the engine's settings at the moment the item is entered (a handler may change
// them between items).
struct TNewItemCoding {
    std::string Password;
    uint8_t CompressionMode = 0;
    uint16_t MethodCode = 0;
};

// What an adder asks of the engine (through its event dispatchers).
class IAddingHost {
public:
    virtual TNewItemCoding NewItemCoding() const = 0;
    // The store-file event: the handler may change the stored name, the attributes and the comment.
    virtual void AskStoreFile(std::string& Stored, uint32_t& Attributes, std::string& Comment) = 0;
    // The rule for a name already stored: the options' OverwriteMode unless an answer for all was given
    // during the run.
    virtual TDZVOverwriteMode ReplaceMode() const = 0;
    // Whether FileName replaces the item stored as Stored (ReplaceMode omPrompt); Stored may be changed.
    virtual bool AskReplaceItem(const std::string& FileName, std::string& Stored) = 0;
    // Whether the file found at FileName is added.
    virtual bool AskAddFile(const std::string& FileName) = 0;
    // A disk name that item Index cannot give back unchanged; a directory that cannot be read.
    virtual void TellStoredName(const std::string& DiskName, int Index) = 0;
    virtual void TellUnreadableDirectory(const std::string& Dir, int OsError) = 0;
    // A file whose last-write time the archive cannot hold (it is stored with the nearest one it holds).
    virtual void TellTimeOutOfRange() = 0;
    // A found entry that cannot be stored (a pipe, socket or device): named, not dropped in silence.
    virtual void TellLeftOut(const std::string& FileName, const std::string& Message) = 0;

protected:
    ~IAddingHost() = default;
};

// The settings items are entered under: Options as it is at each item, the rest as it was when the adder
// was made.
struct TAddSettings {
    const TDZVOptions* Options = nullptr;
    std::string BaseDir;  // for an item without a search
    std::vector<std::string> NoCompressionMasks;
};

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
    TItemAdder(IAddingHost& Host, TDZVDirManager& Directory, TAddSettings Settings, const TAddSearch* Search = nullptr)
        : m_host(Host), m_directory(Directory), m_settings(std::move(Settings)), m_search(Search) {}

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

    // How the search takes symbolic links (the FollowLinks option).
    TLinkHandling Links() const;

    IAddingHost& m_host;
    TDZVDirManager& m_directory;
    TAddSettings m_settings;
    const TAddSearch* m_search;
};

}  // namespace sorvel
