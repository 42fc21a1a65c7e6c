// Native archives written record by record with real item data, independent of the engine's adding and
// commit: names no engine would store (hostile ones included), damaged data, chosen dates and modes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/ItemData.h"
#include "format/CentralHeader.h"
#include "format/DirItem.h"
#include "format/EndRecord.h"
#include "format/ItemText.h"
#include "format/LocalHeader.h"
#include "platform/FileStream.h"
#include "platform/Stream.h"

namespace sorvel::test {

// 2021-06-15 12:30:00 local time.
inline constexpr uint32_t kTestDosDate = (uint32_t((41 << 9) | (6 << 5) | 15) << 16) | ((12 << 11) | (30 << 5));

// One item to write. The defaults give an unencrypted regular file, coded with ZLIB at mode 1 and
// stamped with kTestDosDate.
struct TTestItem {
    std::string Name;  // stored name; a directory's ends with "/" and has kAttrDirectory
    std::string Data;
    // The upper 16 bits hold a Unix mode (0100644, a regular file with rw-r--r--); the lower bits
    // hold the attribute flags.
    uint32_t Attributes = kAttrArchive | (0100644u << 16);
    uint32_t DosDateTime = kTestDosDate;
    std::string Password;  // encrypted when not empty
    // Cipher and password reach WriteItemData only through TItemCoding; with an empty Password the
    // item is written unencrypted.
    uint8_t Crypto = caRijndael_128;
    uint8_t Algorithm = caZLIB;
    // Mode 0 writes the item with kMethodStored instead of the algorithm's method.
    uint8_t Mode = 1;
};

// A data-less directory item with mode 040755; the caller supplies the trailing "/" the name
// needs.
inline TTestItem DirectoryItem(const std::string& name) {
    TTestItem item;
    item.Name = name;
    item.Attributes = kAttrDirectory | (040755u << 16);
    return item;
}

// Where the item data of each item starts in the written archive (to damage them on purpose).
struct TWrittenArchive {
    // Parallel vectors with one entry per input item, in input order; a directory's entry points
    // where its data would start.
    std::vector<int64_t> DataOffsets;
    std::vector<int64_t> DataSizes;
};

// For each item it writes a placeholder local header, the name and the coded data, then seeks back
// and rewrites the header with the final CRC and sizes. The central directory and end record
// follow all items.
inline TWrittenArchive WriteNativeArchive(const std::string& path, const std::vector<TTestItem>& items) {
    TFileStream out(path, fm::Create);
    TWrittenArchive written;
    std::vector<TDirItem> entries;
    for (const TTestItem& wanted : items) {
        const bool dir = (wanted.Attributes & kAttrDirectory) != 0;
        const bool encrypted = !wanted.Password.empty();
        // The name is encoded with the OEM code page and ciphered only for encrypted items; when
        // the encoder reports UTF-8, kFlagUtf8Name is set.
        TEncodedName name = EncodeItemName(wanted.Name, TNameCodePage::Oem, NameCipher(encrypted), "");
        TDirItem e;
        e.Signature = kNativeCentralSignature;
        e.VersionMadeBy = e.VersionNeeded = kNativeItemVersion;
        e.Flags = uint16_t((encrypted ? kFlagEncrypted : 0) | (name.Utf8 ? kFlagUtf8Name : 0));
        // Method numbers count down from kMethodZLIB: algorithm 0 gives kMethodZLIB, algorithm 1
        // one less.
        e.Method = wanted.Mode == 0 ? kMethodStored : uint16_t(kMethodZLIB - wanted.Algorithm);
        // The packed value holds the time in its low 16 bits and the date in its high 16 bits.
        e.LastModTime = uint16_t(wanted.DosDateTime);
        e.LastModDate = uint16_t(wanted.DosDateTime >> 16);
        e.FileNameLength = uint16_t(name.Bytes.size());
        e.ExternalAttributes = wanted.Attributes;
        e.LocalHeaderOffset = uint32_t(out.Size());
        e.FileName = name.Bytes;  // written as is below

        // Seek to the end, because the previous item's header rewrite left the position back at
        // that header.
        out.SetPosition(out.Size());
        TLocalHeader local;
        WriteStreamRecord(out, local);  // rewritten once the sizes are known
        out.WriteBuffer(name.Bytes.data(), name.Bytes.size());
        const int64_t dataStart = out.Position();
        if (dir) {
            e.Crc32 = 0xFFFFFFFF;
        } else {
            TMemoryStream source;
            source.WriteBuffer(wanted.Data.data(), wanted.Data.size());
            TItemCoding coding;
            coding.Algorithm = wanted.Algorithm;
            coding.Mode = wanted.Mode;
            coding.Crypto = wanted.Crypto;
            coding.Password = wanted.Password;
            // The data is read from the memory copy and coded at the current position of out; the
            // result gives the CRC, the bytes written and the bytes read.
            TItemWriteResult r = WriteItemData(source, out, coding, {});
            e.Crc32 = r.Crc;
            e.CompressedSize = uint32_t(r.BytesWritten);
            e.UncompressedSize = uint32_t(r.BytesRead);
        }
        written.DataOffsets.push_back(dataStart);
        written.DataSizes.push_back(int64_t(e.CompressedSize));
        local.Signature = kNativeLocalSignature;
        local.VersionNeeded = e.VersionNeeded;
        local.Flags = e.Flags;
        local.Method = e.Method;
        local.LastModTime = e.LastModTime;
        local.LastModDate = e.LastModDate;
        local.Crc32 = e.Crc32;
        local.CompressedSize = e.CompressedSize;
        local.UncompressedSize = e.UncompressedSize;
        local.FileNameLength = e.FileNameLength;
        // The local header copies the central entry's fields, so both records agree on method, CRC
        // and sizes.
        out.SetPosition(e.LocalHeaderOffset);
        WriteStreamRecord(out, local);
        entries.push_back(e);
    }
    // Size, not Position: the position sits just after the last rewritten local header, not at the
    // end of the data.
    const int64_t dirStart = out.Size();
    std::vector<uint8_t> dir;
    TLEWriter w(dir);
    for (const TDirItem& e : entries) {
        // Only the fixed TCentralHeader fields are serialised here; the name bytes follow
        // separately.
        static_cast<const TCentralHeader&>(e).Write(w);
        w.Bytes(e.FileName.data(), e.FileName.size());
    }
    out.SetPosition(dirStart);
    out.WriteBuffer(dir.data(), dir.size());
    TEndRecord end;
    end.Signature = kNativeEndSignature;
    // The archive is one disk, so the counts on this disk and in total are the same.
    end.EntriesOnDisk = end.TotalEntries = uint16_t(entries.size());
    end.CentralDirSize = uint32_t(dir.size());
    end.CentralDirOffset = uint32_t(dirStart);
    // The end record goes right after the directory, where the write above left the position.
    WriteStreamRecord(out, end);
    return written;
}

// Flips one byte of a file in place.
inline void FlipByte(const std::string& path, int64_t offset) {
    TFileStream f(path, fm::OpenReadWrite);
    uint8_t b = 0;
    f.SetPosition(offset);
    f.ReadBuffer(&b, 1);
    // XOR with a nonzero value always changes the byte, and flipping the same offset twice
    // restores the file.
    b ^= 0x5A;
    f.SetPosition(offset);
    f.WriteBuffer(&b, 1);
}

}  // namespace sorvel::test
