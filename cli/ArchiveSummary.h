// What list, info and test report about the open archive: its items as the engine hands them out, and
// the figures of the whole archive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ArchiveFacts.h"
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
    bool Foreign = false;  // an entry of another kind of archive: it has no method or CRC of ours to show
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

struct TTestResult {
    std::string Name;    // ListedName
    std::string Type;    // ListedType
    std::string Result;  // "ok", or the failure in plain words
    std::optional<int> NativeError;  // of a failure the engine raised
};



}  // namespace sorvel::cli
