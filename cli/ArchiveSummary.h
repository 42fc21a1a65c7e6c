// What list, info and test report about the open archive: its items as the engine hands them out, and
// the figures of the whole archive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ArchiveTag.h"
#include "format/ArchiveItem.h"

namespace sorvel::cli {

class TCliArchiver;

struct TListedItem {
    TDZVArchiveItem Item;  // as FindFirst/FindNext fill it
    uint16_t Method = 0;   // the compression method code of its directory entry
    bool IsLink = false;   // a symbolic link; LinkTarget holds its text when it could be decoded
    std::optional<std::string> LinkTarget;
};

// The items that the search masks select (FindFirst rules: a mask without a path matches names at any
// depth), each once, in archive order. The password check entry only with IncludeCheckEntry.
// WithLinkTargets decodes the text of every symbolic link item.
std::vector<TListedItem> ListItems(TCliArchiver& Engine, const std::vector<std::string>& Masks,
                                   bool IncludeCheckEntry, bool WithLinkTargets = false);

// "native" or "zip".
std::string FlavourText(TCliArchiver& Engine);

struct TTestResult {
    std::string Name;    // stored name, "/" separators
    std::string Result;  // "ok", or the engine's message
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
    std::string Spanning;     // "none", "split", "spanned"
    int64_t StubSize = 0;     // bytes in front of the archive (a self-extractor)
};

TArchiveSummary Summarize(TCliArchiver& Engine, const std::string& Archive);

}  // namespace sorvel::cli
