/*
 * Turns a directory entry into the record that search callers receive: the name is split into a
 * name part and a path part, and a compression percentage is computed.
 */
#include "format/ArchiveItem.h"

#include <algorithm>

#include "platform/Paths.h"

namespace sorvel {

void FillArchiveItem(const TDirItem& Item, TDZVArchiveItem& Out) {
    std::string path = Item.FileName;
    std::replace(path.begin(), path.end(), '/', PathDelim);
    // A directory's trailing separator is dropped first, so "a/b/" gives FileName "b" and
    // StoredPath "a" followed by PathDelim.
    if (!path.empty() && path.back() == PathDelim) path.pop_back();
    size_t cut = path.find_last_of(PathDelim);
    if (cut == std::string::npos) {
        Out.FileName = path;
        Out.StoredPath.clear();
    } else {
        Out.FileName = path.substr(cut + 1);
        Out.StoredPath = path.substr(0, cut + 1);
    }
    Out.CompressedSize = Item.CompressedSize64();
    Out.UncompressedSize = Item.UncompressedSize64();
    if (Out.UncompressedSize > 0) {
        // The share saved, in percent: 40 compressed bytes of 100 give 60. A compressed size
        // larger than the original would give a negative rate, so it is clamped to 0.
        double rate = (1.0 - double(Out.CompressedSize) / double(Out.UncompressedSize)) * 100.0;
        Out.CompressionRate = rate < 0 ? 0 : rate;
    } else {
        // Empty items count as fully compressed.
        Out.CompressionRate = 100;
    }
    Out.Encrypted = Item.IsEncrypted();
    Out.LastModFileDate = Item.LastModDate;
    Out.LastModFileTime = Item.LastModTime;
    Out.CRC = Item.Crc32;
    Out.ExternalFileAttributes = Item.ExternalAttributes;
    Out.Comment = Item.Comment;
}

}  // namespace sorvel
