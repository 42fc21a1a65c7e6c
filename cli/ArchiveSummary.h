// What list, info and test report about the open archive: its items as the engine hands them out, and
// the figures of the whole archive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ArchiveTag.h"
#include "engine/OpeningRule.h"
#include "engine/UsedAlgorithms.h"
#include "format/ArchiveItem.h"

namespace sorvel::cli {

class TCliArchiver;

struct TListedItem {
    TDZVArchiveItem Item;  // as FindFirst/FindNext fill it
    uint16_t Method = 0;   // the compression method code of its directory entry
    uint32_t PosixMode = 0;  // of its directory entry: type and permission bits, 0 when none was stored
    bool Directory = false;
    bool IsLink = false;   // a symbolic link; LinkTarget holds its text when it could be decoded
    std::optional<std::string> LinkTarget;
};

// The one name form of an item for people and scripts: the full stored path with "/" separators, a
// directory's ending in "/".
std::string ListedName(const std::string& StoredName, bool Directory);
std::string ListedName(const TListedItem& Listed);
// "file", "directory" or "link".
std::string ListedType(bool Directory, bool Link);
std::string ListedType(const TListedItem& Listed);

// The indices of the items that the search masks select (FindFirst rules: a mask without a path matches
// names at any depth), each once, in archive order. The password check entry only with IncludeCheckEntry.
// Only indices: a list of a million items is shown one row at a time.
std::vector<int32_t> SelectItems(TCliArchiver& Engine, const std::vector<std::string>& Masks, bool IncludeCheckEntry);
// Item Index as FindFirst/FindNext hand it out, with what its directory entry adds. WithLinkTargets
// decodes the text of a symbolic link item.
TListedItem ListedItemAt(TCliArchiver& Engine, int32_t Index, bool WithLinkTargets);

// "native" or "zip".
std::string FlavourText(TCliArchiver& Engine);

struct TTestResult {
    std::string Name;    // ListedName
    std::string Type;    // ListedType
    std::string Result;  // "ok", or the failure in plain words
    std::optional<int> NativeError;  // of a failure the engine raised
};

struct TArchiveSummary {
    std::string Archive;
    std::string Flavour;
    std::string Comment;
    bool Tagged = false;  // the comment is a SORVEL tag
    TArchiveTag Tag;
    bool HasCheckEntry = false;
    bool CheckEntryEncrypted = false;
    int64_t Items = 0;        // without the check entry
    int64_t Directories = 0;  // of Items
    uint64_t Size = 0;
    uint64_t Packed = 0;
    int64_t Volumes = 1;
    // When the file is a volume of a split archive: its number, the set's last file and every volume.
    int VolumeNumber = 0;
    std::string SetName;
    std::vector<std::string> VolumeFiles;
    std::string Spanning;     // "none", "split", "spanned"
    int64_t StubSize = 0;     // bytes in front of the archive (a self-extractor)
    bool Recovered = false;   // DirectoryRecovered
    int64_t EncryptedItems = 0;  // of Items, directories left out
    int64_t Files = 0;           // Items that are not directories
    TUsedAlgorithms Algorithms;  // what the items really use
    std::string Protection;      // ArchiveProtection
};

TArchiveSummary Summarize(TCliArchiver& Engine, const std::string& Archive);

}  // namespace sorvel::cli
