// The item record handed to callers of FindFirst/FindNext, built from a directory entry.
#pragma once
#include <cstdint>
#include <string>

#include "format/DirItem.h"

namespace sorvel {

// The search state of FindFirst/FindNext.
struct TInternalSearchRec {
    static constexpr size_t kMaxSearchMask = 259;  // characters; the field holds 260 with its terminator

    int32_t Index = 0;
    std::string SearchMask;
    bool UseEngineMasks = false;
    bool HasWildcards = false;
    uint16_t SearchAttr = 0;
};

struct TDZVArchiveItem {
    std::string FileName;    // name part of the path (a directory's own name)
    std::string StoredPath;  // directory part with its trailing separator; empty at the top
    uint64_t CompressedSize = 0;
    uint64_t UncompressedSize = 0;
    double CompressionRate = 0;
    bool Encrypted = false;
    uint16_t LastModFileDate = 0;
    uint16_t LastModFileTime = 0;
    uint32_t CRC = 0;
    uint32_t ExternalFileAttributes = 0;
    std::string Comment;
    TInternalSearchRec Handle;
};

// Fills every field but Handle from Item; names use PathDelim as separator.
void FillArchiveItem(const TDirItem& Item, TDZVArchiveItem& Out);

}  // namespace sorvel
