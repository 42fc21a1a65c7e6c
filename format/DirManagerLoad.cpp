// Loading the central directory, or rebuilding it from the local headers when there is no end record.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "format/DirManager.h"
#include "format/Errors.h"
#include "format/ItemText.h"
#include "format/LocalHeader.h"
#include "format/NameEncryption.h"
#include "format/StoredCentralRecord.h"
#include "format/StreamReader.h"
#include "format/Zip64ExtraFields.h"

namespace sorvel {

namespace {


[[noreturn]] void DamagedDirectory() { throw EStreamError("Stream read error"); }

// The name and extra field lengths of the local headers of one file, looked up in rising order of offset
// through a window of one page, so that a directory of many small items reads each page once and one of
// large items one page per item.
class TLocalHeaderLengths {
public:
    TLocalHeaderLengths(TStream& Stream, uint32_t Signature, bool Readable)
        : m_stream(Stream), m_signature(Signature), m_readable(Readable), m_size(Readable ? Stream.Size() : 0) {}

    // The local header's name and extra field lengths at offset; none where no local header is found there.
    std::optional<uint64_t> NameAndExtra(uint64_t offset) {
        if (!m_readable || offset > uint64_t(m_size) || uint64_t(m_size) - offset < kLocalHeaderSize) return {};
        if (offset < m_at || offset - m_at > m_filled || m_filled - (offset - m_at) < kLocalHeaderSize) {
            m_at = offset;
            m_filled = 0;
            m_stream.SetPosition(int64_t(offset));
            const size_t want = size_t(std::min<uint64_t>(sizeof m_window, uint64_t(m_size) - offset));
            while (m_filled < want) {
                const size_t got = m_stream.Read(m_window + m_filled, want - m_filled);
                if (got == 0) break;
                m_filled += got;
            }
            if (m_filled < kLocalHeaderSize) return {};
        }
        TLEReader r(m_window + (offset - m_at), kLocalHeaderSize);
        const TLocalHeader h = TLocalHeader::Read(r);
        if (h.Signature != m_signature) return {};
        return uint64_t(h.FileNameLength) + h.ExtraFieldLength;
    }

private:
    TStream& m_stream;
    const uint32_t m_signature;
    const bool m_readable;
    const int64_t m_size;
    uint8_t m_window[4096];
    uint64_t m_at = 0;
    size_t m_filled = 0;
};

// Whether a field of a loaded entry is kept in memory: only what is read later (the extended time, the AES
// field and the protected mode's two fields, the first of each with data). The others cost no memory: a ZIP
// entry whose record they are part of
// keeps its record's bytes whole (the stored record), and a native entry's record is written without them.
// A directory of entries full of empty fields (16,383 each) so stays within about its own size.
bool KeptExtraField(const TDirItem& item, const TExtraField& field) {
    if (field.DataSize == 0 || (field.HeaderID != kExtendedTimeExtraID && field.HeaderID != kAesExtraID &&
                                field.HeaderID != kProtectedItemExtraID && field.HeaderID != kKeyRecordExtraID))
        return false;
    return std::none_of(item.ExtraFields.begin(), item.ExtraFields.end(),
                        [&](const TExtraField& kept) { return kept.HeaderID == field.HeaderID; });
}

// The extra fields of a central header: a data size beyond the bytes left is cut to them, and the Zip64 field
// supplies the values whose classic fields hold the marker.
void ParseExtraFields(TDirItem& item, const std::vector<uint8_t>& extra) {
    item.HasZip64 = false;
    size_t pos = 0;
    while (pos < extra.size()) {
        if (extra.size() - pos < 4) break;  // too short for a field header: nothing more to take
        TExtraField field;
        field.HeaderID = LoadLE16(extra.data() + pos);
        size_t dataSize = LoadLE16(extra.data() + pos + 2);
        pos += 4;
        dataSize = std::min(dataSize, extra.size() - pos);
        field.DataSize = uint16_t(dataSize);
        const uint8_t* data = extra.data() + pos;
        pos += dataSize;
        if (field.HeaderID == kZip64ExtraID) {
            TCentralZip64Extra x = TCentralZip64Extra::ParseData(data, dataSize, item);
            if (x.HasUncompressedSize) item.Zip64UncompressedSize = x.UncompressedSize;
            if (x.HasCompressedSize) item.Zip64CompressedSize = x.CompressedSize;
            if (x.HasLocalHeaderOffset) item.Zip64LocalHeaderOffset = x.LocalHeaderOffset;
            if (x.HasDiskNumber) item.Zip64DiskNumberStart = x.DiskNumber;
            item.HasZip64 = true;
        }
        if (!KeptExtraField(item, field)) continue;
        field.Data.assign(data, data + dataSize);
        item.ExtraFields.push_back(std::move(field));
    }
}

// Reads ahead for the rebuild, which looks at the local headers one after another: one read per window
// instead of several small reads (and a new search buffer) for each item.
class TScanWindow {
public:
    explicit TScanWindow(TStream& stream) : m_stream(stream), m_size(stream.Size()) {}
    int64_t Size() const { return m_size; }

    // The n bytes at pos (n at most the window less the longest record asked for); the caller has checked
    // that they lie inside the stream.
    const uint8_t* At(int64_t pos, size_t n) {
        if (pos < m_start || pos + int64_t(n) > m_start + int64_t(m_bytes.size())) Load(pos);
        return m_bytes.data() + (pos - m_start);
    }
    // The first position at or after From that holds Signature with Behind bytes (itself included) before
    // the end of the stream; -1 when there is none.
    int64_t FindSignature(int64_t From, uint32_t Signature, size_t Behind) {
        for (int64_t p = std::max<int64_t>(From, 0); p + int64_t(Behind) <= m_size;) {
            const uint8_t* b = At(p, 4);
            const int64_t end = std::min(m_start + int64_t(m_bytes.size()), m_size - int64_t(Behind) + 4) - 3;
            for (int64_t q = p; q < end; ++q, ++b)
                if (LoadLE32(b) == Signature) return q;
            p = end;
        }
        return -1;
    }

private:
    static constexpr size_t kWindow = size_t(1) << 20;  // holds a header, a 64 KiB name and its Zip64 field
    void Load(int64_t pos) {
        m_start = pos;
        m_bytes.resize(size_t(std::min<int64_t>(int64_t(kWindow), m_size - pos)));
        m_stream.SetPosition(pos);
        m_stream.ReadBuffer(m_bytes.data(), m_bytes.size());
    }
    TStream& m_stream;
    int64_t m_size;
    int64_t m_start = 0;
    std::vector<uint8_t> m_bytes;
};

}  // namespace

bool TDZVDirManager::WrittenAsRead(const TDirItem& item, const uint8_t* fixed, const std::string& name,
                                   const std::vector<uint8_t>& extra, const std::string& comment,
                                   const std::string& archiveName, TCentralRecordParts& parts) const {
    // A record whose offset or volume lives in its Zip64 field keeps that field when the entry moves,
    // which the writer would drop for a small offset: such records are always kept.
    if (item.LocalHeaderOffset == kZip64Marker32 || item.DiskNumberStart == kZip64Marker16) return false;
    EncodeCentralRecord(item, archiveName, parts);
    const std::vector<uint8_t>& b = parts.Bytes;
    const size_t nameAt = kCentralHeaderSize, extraAt = nameAt + name.size(), commentAt = extraAt + extra.size();
    return b.size() == commentAt + comment.size() && std::equal(fixed, fixed + kCentralHeaderSize, b.begin()) &&
           std::equal(name.begin(), name.end(), b.begin() + ptrdiff_t(nameAt)) &&
           std::equal(extra.begin(), extra.end(), b.begin() + ptrdiff_t(extraAt)) &&
           std::equal(comment.begin(), comment.end(), b.begin() + ptrdiff_t(commentAt));
}

bool TDZVDirManager::ReadZip64EndRecordAt(int64_t position, int64_t before) {
    if (position < 0 || position + int64_t(kZip64EndRecordSize) > before) return false;
    m_stream->SetPosition(position);
    TZip64EndRecord record = ReadStreamRecord<TZip64EndRecord>(*m_stream);
    if (record.Signature != kZip64EndSignature) return false;
    m_zip64EndRecord = record;
    return true;
}

void TDZVDirManager::CountDuplicateNames() {
    m_duplicateNames = 0;
    for (int32_t i = 0; i < m_directory.Count(); ++i) {
        int32_t first = -1;
        if (m_directory.FindByName(m_directory.ItemPtr(i).FileName, first) && first != i) ++m_duplicateNames;
    }
}

void TDZVDirManager::LoadDirectory() {
    m_directoryState = TDirectoryState::Intact;
    m_duplicateNames = 0;
    ClearDirectory();
    m_stubOffset = 0;
    m_isZip64 = false;
    TEndRecordSearch found = FindEndRecord(kNativeEndSignature);
    if (!found.Found) found = FindEndRecord(kZipEndSignature);
    if (!found.Found) {
        if (MultiVolume()) throw EDZVException(TNativeError::NoEndRecordMultiVolume, m_host.ArchiveFileName());
        RebuildDirectory();
        m_directoryState = TDirectoryState::Rebuilt;
        CountDuplicateNames();
        return;
    }
    m_endRecord = found.Record;
    m_archiveComment = found.Comment;
    int64_t p = found.Position;

    if (p >= int64_t(kZip64LocatorSize)) {
        m_stream->SetPosition(p - int64_t(kZip64LocatorSize));
        TZip64Locator locator = ReadStreamRecord<TZip64Locator>(*m_stream);
        if (locator.Signature == kZip64LocatorSignature) {
            m_isZip64 = true;
            m_zip64Locator = locator;
            p -= int64_t(kZip64LocatorSize);
        }
    }
    if (m_isZip64) {
        // The record is where the locator says; when a stub was put in front later, that offset is
        // short by the stub, and the record is then found right before the locator.
        int64_t at = -1;
        if (m_zip64Locator.Zip64EndOffset <= uint64_t(std::numeric_limits<int64_t>::max()) &&
            ReadZip64EndRecordAt(int64_t(m_zip64Locator.Zip64EndOffset), p))
            at = int64_t(m_zip64Locator.Zip64EndOffset);
        else if (ReadZip64EndRecordAt(p - int64_t(kZip64EndRecordSize), p))
            at = p - int64_t(kZip64EndRecordSize);
        if (at < 0) throw EDZVException(TNativeError::NoZip64EndRecord, m_host.ArchiveFileName());
        p = at;
    }

    bool multi = MultiVolume();
    int64_t firstVolume = m_isZip64 ? int64_t(m_zip64EndRecord.CentralDirDisk) : m_endRecord.CentralDirDisk;
    int64_t lastVolume = m_isZip64 ? int64_t(m_zip64Locator.TotalDisks) - 1 : m_endRecord.DiskNumber;
    TDZVVolumeNumberInfo volume;
    volume.SetLastVolumeNumber(int32_t(lastVolume));
    volume.SetNumber(int32_t(firstVolume));
    if (multi) SwitchVolume(volume);

    uint64_t count = m_isZip64 ? m_zip64EndRecord.TotalEntries : m_endRecord.TotalEntries;
    uint64_t dirSize = m_isZip64 ? m_zip64EndRecord.CentralDirSize : m_endRecord.CentralDirSize;
    uint64_t dirOffset = m_isZip64 ? m_zip64EndRecord.CentralDirOffset : m_endRecord.CentralDirOffset;
    if (count > uint64_t(std::numeric_limits<int32_t>::max())) DamagedDirectory();
    int64_t start, limit;
    if (multi) {
        if (dirOffset > uint64_t(std::numeric_limits<int64_t>::max())) DamagedDirectory();
        start = int64_t(dirOffset);
        limit = m_stream->Size();
    } else {
        // Single volume: the directory ends where the (Zip64) end record starts.
        if (dirSize > uint64_t(p)) DamagedDirectory();
        start = p - int64_t(dirSize);
        limit = p;
        if (count > uint64_t(limit - start) / kCentralHeaderSize) DamagedDirectory();
    }
    ReadItems(start, limit, int64_t(count), volume, multi);

    if (!multi && lastVolume <= 0) DetectStubOffset(p);
    if (m_directory.Count() > 0 && m_stubOffset != 0) ShiftOffsets();
    if (!multi && lastVolume <= 0 && LocalDataOutsideDirectory(start))
        m_directoryState = TDirectoryState::Contradicted;
    CountDuplicateNames();
}

void TDZVDirManager::CheckItemRanges() {
    const int32_t n = m_directory.Count();
    if (n < 2) return;
    auto start = [&](int32_t i) { return m_directory.ItemPtr(i).LocalHeaderOffset64(); };
    TLocalHeaderLengths locals(*m_stream, LocalSignature(), !MultiVolume());
    // The bytes a reader takes for an item: its local header, the name and extra field that header gives
    // (where it can be read: in one file; elsewhere the central name, which the local one may only exceed)
    // and the stored data. Saturating, so that a hostile size cannot wrap around.
    auto end = [&](int32_t i) {
        const TDirItem& item = m_directory.ItemPtr(i);
        const uint64_t offset = item.LocalHeaderOffset64();
        const uint64_t length = uint64_t(kLocalHeaderSize) + locals.NameAndExtra(offset).value_or(item.FileNameLength);
        const uint64_t data = item.CompressedSize64();
        if (data > UINT64_MAX - length || offset > UINT64_MAX - length - data) return UINT64_MAX;
        return offset + length + data;
    };
    // Indices only (4 bytes an item), sorted by volume and offset: neighbours are the only candidates.
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const uint32_t va = m_directory.ItemPtr(a).VolumeNumber(), vb = m_directory.ItemPtr(b).VolumeNumber();
        if (va != vb) return va < vb;
        const uint64_t sa = start(a), sb = start(b);
        return sa != sb ? sa < sb : a < b;
    });
    int32_t reach = order[0];  // of the items so far in this volume, the one that ends furthest
    uint64_t reachEnd = end(reach);
    for (size_t k = 1; k < order.size(); ++k) {
        const int32_t i = order[k];
        if (m_directory.ItemPtr(i).VolumeNumber() != m_directory.ItemPtr(reach).VolumeNumber()) {
            reach = i;
            reachEnd = end(i);
            continue;
        }
        if (start(i) < reachEnd)
            throw EDZVException(TNativeError::SharedItemData, m_host.ArchiveFileName(),
                                {m_directory.ItemPtr(std::min(reach, i)).FileName,
                                 m_directory.ItemPtr(std::max(reach, i)).FileName});
        if (const uint64_t e = end(i); e > reachEnd) {
            reach = i;
            reachEnd = e;
        }
    }
}

bool TDZVDirManager::LocalDataOutsideDirectory(int64_t directoryStart) {
    // The item whose local header lies furthest into the stream ends the data the directory accounts for;
    // a local header between there and the directory belongs to an item the end record does not list.
    int64_t dataEnd = 0;  // no items: the end record claims none, so no local header may start the stream
    int32_t last = -1;
    for (int32_t i = 0; i < m_directory.Count(); ++i) {
        const uint64_t offset = m_directory.ItemPtr(i).LocalHeaderOffset64();
        if (last < 0 || offset > m_directory.ItemPtr(last).LocalHeaderOffset64()) last = i;
    }
    if (last >= 0) {
        const TDirItem& item = m_directory.ItemPtr(last);
        const uint64_t offset = item.LocalHeaderOffset64();
        if (offset > uint64_t(directoryStart) || uint64_t(directoryStart) - offset < kLocalHeaderSize) return true;
        m_stream->SetPosition(int64_t(offset));
        const TLocalHeader h = ReadStreamRecord<TLocalHeader>(*m_stream);
        const uint64_t end = offset + kLocalHeaderSize + h.FileNameLength + h.ExtraFieldLength;
        if (h.Signature != LocalSignature() || item.CompressedSize64() > uint64_t(directoryStart) ||
            end > uint64_t(directoryStart) - item.CompressedSize64())
            return true;
        dataEnd = int64_t(end + item.CompressedSize64());
    }
    // Right behind the data, or behind a data descriptor (12 to 24 bytes). Only these few places are
    // looked at: a stub in front of an empty directory is not searched through.
    for (int64_t skip : {0, 12, 16, 20, 24}) {
        const int64_t p = dataEnd + skip;
        if (p + int64_t(kLocalHeaderSize) > directoryStart) break;
        m_stream->SetPosition(p);
        if (ReadStreamRecord<TLocalHeader>(*m_stream).Signature == LocalSignature()) return true;
    }
    return false;
}

void TDZVDirManager::ReadItems(int64_t start, int64_t limit, int64_t count, TDZVVolumeNumberInfo& volume,
                               bool multi) {
    bool native = IsNativeArchive();
    bool oem = m_host.OEMFileNames();
    const std::string archiveName = m_host.ArchiveFileName();
    TCentralRecordParts parts;
    TBufferedStreamReader reader(*m_stream, start, limit);
    // In one volume every header was counted against the bytes before the array is sized; across volumes
    // the array grows item by item.
    if (!multi) m_directory.SetCount(int32_t(count));
    for (int32_t i = 0; i < int32_t(count); ++i) {
        if (multi) {
            if (reader.Remaining() < int64_t(kCentralHeaderSize)) {
                volume.SetNumber(volume.VolumeNumber() + 1);
                SwitchVolume(volume);
                reader.Rebind(*m_stream, 0, m_stream->Size());
            }
            m_directory.SetCount(i + 1);
        }
        TDirItem& item = m_directory.ItemPtr(i);
        uint8_t fixed[kCentralHeaderSize];
        reader.Read(fixed, sizeof fixed);
        TLEReader r(fixed, sizeof fixed);
        static_cast<TCentralHeader&>(item) = TCentralHeader::Read(r);
        std::string nameBytes = reader.ReadText(item.FileNameLength);
        std::vector<uint8_t> extra = reader.ReadBlock(item.ExtraFieldLength);
        std::string comment = reader.ReadText(item.CommentLength);
        item.NameChanges = kNameKept;
        item.FileName = native ? DecodeItemName(nameBytes, oem, item.Flags,
                                                NameIsEnciphered(native, item.VersionNeeded, item.Flags),
                                                NativeItemHost(item.ExternalAttributes, item.Flags), &item.NameChanges)
                               : DecodeZipItemName(nameBytes, oem, item.Flags, item.VersionMadeBy, extra,
                                                   &item.NameChanges);
        ParseExtraFields(item, extra);
        item.Comment = DecodeComment(comment);
        if (!native && !WrittenAsRead(item, fixed, nameBytes, extra, comment, archiveName, parts))
            item.StoredRecord = MakeStoredRecord(item, fixed, nameBytes, extra, comment);
    }
}

void TDZVDirManager::RebuildDirectory() {
    int64_t p = FindLocalHeader(0);
    if (p == -1) throw EDZVException(TNativeError::InvalidArchive, m_host.ArchiveFileName());
    TScanWindow scan(*m_stream);
    const int64_t size = scan.Size();
    bool oem = m_host.OEMFileNames();
    while (p != -1) {
        // Bare local headers cost 30 bytes of file and a few hundred of memory each: a file made of them
        // alone must not take the memory of the machine.
        if (m_directory.Count() >= kMaxRebuiltItems)
            throw EDZVException(TNativeError::TooManyRebuiltItems, m_host.ArchiveFileName(),
                                {std::to_string(kMaxRebuiltItems)});
        TLEReader headerBytes(scan.At(p, kLocalHeaderSize), kLocalHeaderSize);
        TLocalHeader h = TLocalHeader::Read(headerBytes);
        TDirItem item;
        item.Signature = CentralSignature();
        item.VersionMadeBy = h.VersionNeeded;
        item.VersionNeeded = h.VersionNeeded;
        item.Flags = h.Flags;
        item.Method = h.Method;
        item.LastModTime = h.LastModTime;
        item.LastModDate = h.LastModDate;
        item.Crc32 = h.Crc32;
        item.CompressedSize = h.CompressedSize;
        item.UncompressedSize = h.UncompressedSize;
        item.FileNameLength = h.FileNameLength;
        item.ExtraFieldLength = h.ExtraFieldLength;
        item.ExternalAttributes = h.UncompressedSize != 0 ? kAttrArchive : kAttrDirectory;
        item.SetLocalHeaderOffset64(uint64_t(p));
        int64_t namePos = p + int64_t(kLocalHeaderSize);
        if (namePos + h.FileNameLength <= size) {
            const char* raw = reinterpret_cast<const char*>(scan.At(namePos, h.FileNameLength));
            // The local header has no attributes: only a raw name says that a POSIX system made it.
            item.FileName = DecodeItemName(std::string(raw, h.FileNameLength), oem, h.Flags,
                                           NameIsEnciphered(true, h.VersionNeeded, h.Flags),
                                           NativeItemHost(0, h.Flags), &item.NameChanges);
            // The local Zip64 field carries the true sizes of a large item; without it the rebuilt
            // entry would keep the bare markers.
            int64_t extraPos = namePos + h.FileNameLength;
            if (h.ExtraFieldLength >= kLocalZip64ExtraSize && extraPos + int64_t(kLocalZip64ExtraSize) <= size) {
                TLEReader extraBytes(scan.At(extraPos, kLocalZip64ExtraSize), kLocalZip64ExtraSize);
                TLocalZip64Extra x = TLocalZip64Extra::Read(extraBytes);
                if (x.HeaderID == kZip64ExtraID && x.DataSize >= 16) {
                    if (item.UncompressedSize == kZip64Marker32) {
                        item.Zip64UncompressedSize = x.UncompressedSize;
                        item.HasZip64 = true;
                    }
                    if (item.CompressedSize == kZip64Marker32) {
                        item.Zip64CompressedSize = x.CompressedSize;
                        item.HasZip64 = true;
                    }
                }
            }
        }
        m_directory.Add(std::move(item));
        // The next header lies behind this one's name at the least, and behind its data when the sizes
        // fit in the file: bytes inside an item (an archive stored in an archive) are never taken for
        // items of their own, and every item found stands for 30 bytes or more of the file.
        int64_t next = namePos + h.FileNameLength;
        const int64_t dataEnd = next + h.ExtraFieldLength + int64_t(h.CompressedSize);
        if (h.CompressedSize != kZip64Marker32 && dataEnd <= size) next = dataEnd;
        p = scan.FindSignature(next, kNativeLocalSignature, kLocalHeaderSize);
    }
}

}  // namespace sorvel
