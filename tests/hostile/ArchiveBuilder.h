// Archives assembled record by record in memory, with every field open to change before or after the
// assembly: the raw material of the hostile fixtures. Item data are real (coded by the engine's own block
// writer, or deflated for ZIP items) unless a fixture replaces them.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/Crc32.h"
#include "coding/Encryption.h"
#include "engine/ItemData.h"
#include "format/ByteIO.h"
#include "format/CentralHeader.h"
#include "format/EndRecord.h"
#include "format/ItemText.h"
#include "format/LocalHeader.h"
#include "format/Zip64EndRecords.h"

namespace sorvel::test {

struct TBuiltItem {
    TLocalHeader Local;
    TCentralHeader Central;
    std::string Name;  // stored bytes, the same in both headers
    std::string LocalExtra;
    std::string CentralExtra;
    std::string Comment;
    std::string Data;         // the stored item data
    bool AutoOffset = true;   // the central header points at where the local header lands
    bool AutoLengths = true;  // name, extra and comment lengths follow the strings
};

inline uint32_t Crc(const std::string& s) { return ~CalcCRC32(0xFFFFFFFFu, s.data(), int64_t(s.size())); }

// Raw deflate, as other ZIP tools store it.
inline std::string RawDeflate(const std::string& plain) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    std::string out(deflateBound(&z, uLong(plain.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Native item data made by hand: the header as given (its stored size filled in) and the block frames.
inline std::string NativeItemData(TItemDataHeader header, const std::vector<std::string>& blocks) {
    std::vector<uint8_t> frames;
    TLEWriter w(frames);
    for (const std::string& b : blocks) {
        w.U32(uint32_t(b.size()));
        w.Bytes(b.data(), b.size());
    }
    header.StoredSize = uint32_t(kItemDataHeaderSize + frames.size());
    std::vector<uint8_t> out = RecordBytes(header);
    out.insert(out.end(), frames.begin(), frames.end());
    return std::string(out.begin(), out.end());
}

// Gives an item other stored data, with the sizes and CRC its headers should then carry.
inline void ReplaceData(TBuiltItem& item, const std::string& data, uint32_t plainSize, uint32_t crc) {
    item.Data = data;
    item.Local.CompressedSize = item.Central.CompressedSize = uint32_t(data.size());
    item.Local.UncompressedSize = item.Central.UncompressedSize = plainSize;
    item.Local.Crc32 = item.Central.Crc32 = crc;
}

class TArchiveBuilder {
public:
    explicit TArchiveBuilder(bool zipFlavour = false) : m_zip(zipFlavour) {}

    // A native item coded by the engine's block writer.
    TBuiltItem& AddNative(const std::string& name, const std::string& content, uint8_t algorithm = caZLIB,
                          uint8_t mode = 1, const std::string& password = "", uint8_t crypto = caRijndael_128) {
        const bool encrypted = !password.empty();
        const TEncodedName stored = EncodeItemName(name, TNameCodePage::Oem, NameCipher(encrypted), "");
        TBuiltItem& item = Add(stored.Bytes);
        TMemoryStream source, coded;
        source.WriteBuffer(content.data(), content.size());
        TItemCoding coding{algorithm, mode, crypto, password};
        const TItemWriteResult r = WriteItemData(source, coded, coding, {});
        item.Data.assign(coded.Data().begin(), coded.Data().end());
        SetFields(item, mode == 0 ? kMethodStored : uint16_t(kMethodZLIB - algorithm), r.Crc, content.size());
        const uint16_t flags = uint16_t((encrypted ? kFlagEncrypted : 0) | (stored.Utf8 ? kFlagUtf8Name : 0));
        item.Local.Flags = item.Central.Flags = flags;
        return item;
    }

    // A traditional ZIP item, stored or deflated.
    TBuiltItem& AddZip(const std::string& name, const std::string& content, bool deflated) {
        TBuiltItem& item = Add(name);
        item.Data = deflated ? RawDeflate(content) : content;
        SetFields(item, deflated ? kZipMethodDeflated : kZipMethodStored, Crc(content), content.size());
        item.Local.VersionNeeded = item.Central.VersionNeeded = item.Central.VersionMadeBy = kZipItemVersion;
        return item;
    }

    TBuiltItem& Item(size_t i) { return m_items.at(i); }

    // Zip64 end records in front of the end record, and changes to the end records before they are written.
    bool Zip64Records = false;
    std::function<void(TZip64EndRecord&, TZip64Locator&)> EditZip64;
    std::function<void(TEndRecord&)> EditEnd;
    std::string ArchiveComment;

    std::string Build() {
        std::vector<uint8_t> out;
        TLEWriter w(out);
        for (TBuiltItem& item : m_items) {
            if (item.AutoOffset) item.Central.LocalHeaderOffset = uint32_t(out.size());
            if (item.AutoLengths) {
                item.Local.FileNameLength = uint16_t(item.Name.size());
                item.Local.ExtraFieldLength = uint16_t(item.LocalExtra.size());
            }
            item.Local.Write(w);
            w.Bytes(item.Name.data(), item.Name.size());
            w.Bytes(item.LocalExtra.data(), item.LocalExtra.size());
            w.Bytes(item.Data.data(), item.Data.size());
        }
        const uint64_t dirStart = out.size();
        for (TBuiltItem& item : m_items) {
            if (item.AutoLengths) {
                item.Central.FileNameLength = uint16_t(item.Name.size());
                item.Central.ExtraFieldLength = uint16_t(item.CentralExtra.size());
                item.Central.CommentLength = uint16_t(item.Comment.size());
            }
            item.Central.Write(w);
            w.Bytes(item.Name.data(), item.Name.size());
            w.Bytes(item.CentralExtra.data(), item.CentralExtra.size());
            w.Bytes(item.Comment.data(), item.Comment.size());
        }
        const uint64_t dirSize = out.size() - dirStart;
        if (Zip64Records) {
            TZip64EndRecord record;
            record.Signature = kZip64EndSignature;
            record.RecordSize = kZip64EndRecordBodySize;
            record.VersionMadeBy = record.VersionNeeded = kZip64EndRecordVersion;
            record.EntriesOnDisk = record.TotalEntries = m_items.size();
            record.CentralDirSize = dirSize;
            record.CentralDirOffset = dirStart;
            TZip64Locator locator;
            locator.Signature = kZip64LocatorSignature;
            locator.Zip64EndOffset = out.size();
            locator.TotalDisks = 1;
            if (EditZip64) EditZip64(record, locator);
            record.Write(w);
            locator.Write(w);
        }
        TEndRecord end;
        end.Signature = m_zip ? kZipEndSignature : kNativeEndSignature;
        end.EntriesOnDisk = end.TotalEntries = uint16_t(m_items.size());
        end.CentralDirSize = uint32_t(dirSize);
        end.CentralDirOffset = uint32_t(dirStart);
        end.CommentLength = uint16_t(ArchiveComment.size());
        if (EditEnd) EditEnd(end);
        end.Write(w);
        w.Bytes(ArchiveComment.data(), ArchiveComment.size());
        return std::string(out.begin(), out.end());
    }

private:
    TBuiltItem& Add(const std::string& storedName) {
        TBuiltItem& item = m_items.emplace_back();
        item.Name = storedName;
        item.Local.Signature = m_zip ? kZipLocalSignature : kNativeLocalSignature;
        item.Central.Signature = m_zip ? kZipCentralSignature : kNativeCentralSignature;
        item.Local.VersionNeeded = item.Central.VersionNeeded = item.Central.VersionMadeBy = kNativeItemVersion;
        item.Central.ExternalAttributes = kAttrArchive;
        return item;
    }

    static void SetFields(TBuiltItem& item, uint16_t method, uint32_t crc, size_t plainSize) {
        for (auto* h : {&item.Local.Method, &item.Central.Method}) *h = method;
        item.Local.Crc32 = item.Central.Crc32 = crc;
        item.Local.CompressedSize = item.Central.CompressedSize = uint32_t(item.Data.size());
        item.Local.UncompressedSize = item.Central.UncompressedSize = uint32_t(plainSize);
    }

    bool m_zip;
    std::deque<TBuiltItem> m_items;  // references to items stay valid as more are added
};

}  // namespace sorvel::test
