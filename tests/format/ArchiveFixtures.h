// Archives written byte by byte from the records, independent of the directory manager's writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "coding/Crc32.h"
#include "format/CentralHeader.h"
#include "format/DirItem.h"
#include "format/EndRecord.h"
#include "format/LocalHeader.h"
#include "platform/Stream.h"

namespace sorvel::test {

// One item to write; Attr defaults to the archive bit, and setting kAttrDirectory makes the entry
// a directory.
struct TItemSpec {
    std::string Name;
    std::string Data;
    uint32_t Attr = kAttrArchive;
};

// CRC-32 of the whole string, with the usual all-ones start value and final inversion.
inline uint32_t Crc(const std::string& data) {
    return CalcCRC32(0xFFFFFFFF, data.data(), int64_t(data.size())) ^ 0xFFFFFFFF;
}

// Appends a stored item (local header, plain name, data) at the stream's end; returns its directory entry.
inline TDirItem AppendLocalItem(TStream& stream, const TItemSpec& entry, bool native) {
    // The item goes after whatever the stream already holds, and this position becomes its
    // LocalHeaderOffset.
    int64_t pos = stream.Size();
    stream.SetPosition(pos);
    bool dir = (entry.Attr & kAttrDirectory) != 0;
    TLocalHeader h;
    h.Signature = native ? kNativeLocalSignature : kZipLocalSignature;
    h.VersionNeeded = native ? kNativeItemVersion : kZipItemVersion;
    h.Method = native ? kMethodStored : kZipMethodStored;
    // A fixed date and time keep every built archive byte-identical from run to run.
    h.LastModTime = 0x6000;
    h.LastModDate = 0x5821;
    // Directory entries get 0xFFFFFFFF as their CRC instead of the CRC of their data.
    h.Crc32 = dir ? 0xFFFFFFFF : Crc(entry.Data);
    // Sizes are cut to 32 bits, so no Zip64 fields are ever written.
    h.CompressedSize = h.UncompressedSize = uint32_t(entry.Data.size());
    h.FileNameLength = uint16_t(entry.Name.size());
    WriteStreamRecord(stream, h);
    stream.WriteBuffer(entry.Name.data(), entry.Name.size());
    stream.WriteBuffer(entry.Data.data(), entry.Data.size());

    TDirItem item;
    item.Signature = native ? kNativeCentralSignature : kZipCentralSignature;
    // The central entry repeats the local header's fields, so the reader finds both records in
    // agreement.
    item.VersionMadeBy = item.VersionNeeded = h.VersionNeeded;
    item.Method = h.Method;
    item.LastModTime = h.LastModTime;
    item.LastModDate = h.LastModDate;
    item.Crc32 = h.Crc32;
    item.CompressedSize = h.CompressedSize;
    item.UncompressedSize = h.UncompressedSize;
    item.FileNameLength = h.FileNameLength;
    item.ExternalAttributes = entry.Attr;
    item.LocalHeaderOffset = uint32_t(pos);
    item.FileName = entry.Name;
    return item;
}

// A single-volume archive: the items, their central headers, the end record and the comment. Offsets
// include whatever the stream already holds (a stub written first).
inline void WriteArchive(TStream& stream, const std::vector<TItemSpec>& items, bool native = true,
                         const std::string& comment = "") {
    std::vector<TDirItem> entries;
    for (const TItemSpec& entry : items) entries.push_back(AppendLocalItem(stream, entry, native));
    // The central directory starts where the last item's data ended.
    int64_t dirStart = stream.Size();
    std::vector<uint8_t> dir;
    // The central headers are built in memory first so that their total size is known for the end
    // record.
    TLEWriter w(dir);
    for (const TDirItem& e : entries) {
        // The cast writes only the central-header part of the entry; the name follows it as
        // separate bytes.
        static_cast<const TCentralHeader&>(e).Write(w);
        w.Bytes(e.FileName.data(), e.FileName.size());
    }
    stream.WriteBuffer(dir.data(), dir.size());
    TEndRecord end;
    end.Signature = native ? kNativeEndSignature : kZipEndSignature;
    // A single volume, so the entries on this disk equal the total.
    end.EntriesOnDisk = end.TotalEntries = uint16_t(entries.size());
    end.CentralDirSize = uint32_t(dir.size());
    end.CentralDirOffset = uint32_t(dirStart);
    end.CommentLength = uint16_t(comment.size());
    WriteStreamRecord(stream, end);
    // The comment follows the end record, and its length was stored in CommentLength above.
    stream.WriteBuffer(comment.data(), comment.size());
}

inline std::vector<uint8_t> BuildArchive(const std::vector<TItemSpec>& items, bool native = true,
                                         const std::string& comment = "") {
    TMemoryStream s;
    WriteArchive(s, items, native, comment);
    return s.Data();
}

}  // namespace sorvel::test
