// Writing the central directory with its end records, and copying an SFX stub into a new archive.
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "format/DirManager.h"
#include "format/Errors.h"
#include "format/ItemText.h"
#include "format/NameEncryption.h"
#include "format/ProtectedDirectory.h"
#include "format/StoredCentralRecord.h"
#include "format/Zip64ExtraFields.h"
#include "platform/FileStream.h"

namespace sorvel {

namespace {

// Once the gathered single-volume bytes reach 1 MiB (1,048,576), they are written in one call;
// smaller directories go out only in the final Flush.
constexpr size_t kFlushBytes = 1 << 20;

// Central headers go through the host's volume-aware writer; in a single volume they are gathered and
// written in large pieces.
class TDirectoryWriter {
public:
    // `stream` is held as a reference to the caller's pointer, so whatever pointer is stored there
    // is the one the next write uses; `multi` fixes the write path for the writer's whole life.
    TDirectoryWriter(IDZVDirHost& host, TStream*& stream, TDZVVolumeNumberInfo& volume, bool multi)
        : m_host(host), m_stream(stream), m_volume(volume), m_multi(multi) {}

    // Every byte is counted in m_written on both paths, so Written() gives the full directory size
    // even while bytes still wait in m_pending. `keepTogether` reaches the host only on the
    // multi-volume path; buffered bytes are later written with -1.
    void Write(const void* data, size_t n, int64_t keepTogether) {
        m_written += n;
        if (m_multi) {
            m_host.WriteOrFail(m_stream, data, n, keepTogether, m_volume);
            return;
        }
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_pending.insert(m_pending.end(), p, p + n);
        // A 1,048,500-byte buffer plus a 100-byte write reaches the limit and is flushed whole, so
        // a single flush may exceed 1 MiB.
        if (m_pending.size() >= kFlushBytes) Flush();
    }
    // Writes the buffered bytes with no keep-together request and empties the buffer; on the
    // multi-volume path nothing is ever buffered, so it returns at once.
    void Flush() {
        if (m_pending.empty()) return;
        m_host.WriteOrFail(m_stream, m_pending.data(), m_pending.size(), -1, m_volume);
        m_pending.clear();
    }
    uint64_t Written() const { return m_written; }

private:
    IDZVDirHost& m_host;
    TStream*& m_stream;
    TDZVVolumeNumberInfo& m_volume;
    bool m_multi;
    std::vector<uint8_t> m_pending;
    uint64_t m_written = 0;
};

}  // namespace

// Returns where a new directory may start overwriting. When neither end signature is found, this
// is the stream size, so nothing is cut off. Otherwise it is derived backwards from the end
// record, or from the Zip64 end record, and the directory size that record holds.
int64_t TDZVDirManager::ExistingDirectoryStart() {
    TEndRecordSearch found = FindEndRecord(kZipEndSignature);
    if (!found.Found) found = FindEndRecord(kNativeEndSignature);
    if (!found.Found) return m_stream->Size();
    // The old directory is located the way a reader finds it: in front of the (Zip64) end records.
    int64_t end = found.Position;
    uint64_t dirSize = found.Record.CentralDirSize;
    // A Zip64 locator can sit in front of the end record only if at least a locator's size of
    // stream lies there.
    if (end >= int64_t(kZip64LocatorSize)) {
        m_stream->SetPosition(end - int64_t(kZip64LocatorSize));
        TZip64Locator locator = ReadStreamRecord<TZip64Locator>(*m_stream);
        if (locator.Signature == kZip64LocatorSignature) {
            int64_t before = end - int64_t(kZip64LocatorSize);
            // ReadZip64EndRecordAt fills m_zip64EndRecord, so the manager's own record is set
            // aside here and put back below; only the directory size read by the probe is used.
            TZip64EndRecord kept = m_zip64EndRecord;
            // An offset too large for int64_t is not followed; the record is then looked for
            // directly in front of the locator instead.
            bool atLocator = locator.Zip64EndOffset <= uint64_t(std::numeric_limits<int64_t>::max()) &&
                             ReadZip64EndRecordAt(int64_t(locator.Zip64EndOffset), before);
            // When the offset in the locator leads nowhere valid, the Zip64 end record is tried at
            // `before - kZip64EndRecordSize`, the place it takes when written just ahead of the
            // locator.
            int64_t at = atLocator ? int64_t(locator.Zip64EndOffset) : before - int64_t(kZip64EndRecordSize);
            if (atLocator || ReadZip64EndRecordAt(at, before)) {
                end = at;
                dirSize = m_zip64EndRecord.CentralDirSize;
            }
            m_zip64EndRecord = kept;
        }
    }
    // A directory size that does not fit in front of its end record is not trusted: only the end records
    // are overwritten then.
    if (dirSize > uint64_t(end)) return end;
    // End records at 10,000 with a 2,500-byte directory give 7,500; a 12,000-byte size is caught
    // by the check above, which returns 10,000.
    return end - int64_t(dirSize);
}

// Builds one central record in `out` as header, name, extra field and comment, in that order;
// SaveDirectory splits the bytes by the three lengths. Native archives encode the name with the
// code page and cipher chosen for the item, and ZIP archives use the ZIP name encoding.
void TDZVDirManager::EncodeCentralRecord(const TDirItem& item, const std::string& archiveName,
                                         TCentralRecordParts& out) const {
    const bool native = IsNativeArchive();
    // A protected entry's name and comment travel sealed in its own field; the name field stays empty.
    const bool hidden = native && m_keys && ProtectedItemId(item);
    TEncodedName name = hidden ? TEncodedName{} : native ? EncodeItemName(item.FileName, NameCodePage(m_host.OEMFileNames()),
                                                NameCipher(NameIsEnciphered(native, item.VersionNeeded, item.Flags)),
                                                archiveName)
                               : EncodeZipItemName(item.FileName);
    // The name length field is 16 bits wide, so a longer encoded name is refused rather than
    // truncated.
    if (name.Bytes.size() > 0xFFFF) throw std::length_error("stored name longer than 65535 bytes");
    // LimitUtf8 cuts the comment to at most 65,535 bytes so that its length fits CommentLength.
    const std::string comment = hidden ? std::string() : LimitUtf8(item.Comment, 0xFFFF);
    TCentralHeader& h = out.Header;
    // Copies the item's header fields; flags, signature and the three lengths are then overwritten
    // to match what is actually stored.
    h = item;
    // The UTF-8 bit follows the encoder's choice, so a flag carried over from reading cannot
    // disagree with the stored name bytes.
    h.Flags = name.Utf8 ? uint16_t(item.Flags | kFlagUtf8Name) : uint16_t(item.Flags & ~kFlagUtf8Name);
    if (native) h.Flags = name.Raw ? uint16_t(h.Flags | kFlagRawName) : uint16_t(h.Flags & ~kFlagRawName);
    h.Signature = CentralSignature();  // every header carries the archive's flavour

    // The Zip64 field is built from the item's 32-bit markers and then given the item's 64-bit
    // values.
    TCentralZip64Extra zip64 = TCentralZip64Extra::ForMarkers(item);
    zip64.UncompressedSize = item.Zip64UncompressedSize;
    zip64.CompressedSize = item.Zip64CompressedSize;
    zip64.LocalHeaderOffset = item.Zip64LocalHeaderOffset;
    zip64.DiskNumber = item.Zip64DiskNumberStart;
    // Fields of other tools (times, ids) stay with a ZIP entry; the Zip64 field is made anew and a
    // Unicode Path field would describe a name no longer stored.
    std::vector<uint8_t>& extra = out.Extra;
    extra.clear();
    TLEWriter xw(extra);
    zip64.Write(xw);
    auto append = [&xw](uint16_t id, const std::vector<uint8_t>& data) {
        xw.U16(id);
        xw.U16(uint16_t(data.size()));
        xw.Bytes(data.data(), data.size());
    };
    if (hidden) append(kProtectedItemExtraID, ProtectedItemField(item, *m_keys));
    // The key record is written only into items that already carried its field, using the current
    // bytes of m_keyRecord, which include the code SaveDirectory has just set.
    if (native && m_keys && std::any_of(item.ExtraFields.begin(), item.ExtraFields.end(),
                                        [](const TExtraField& f) { return f.HeaderID == kKeyRecordExtraID; }))
        append(kKeyRecordExtraID, m_keyRecord.Bytes());
    if (!native)
        for (const TExtraField& field : item.ExtraFields) {
            if (field.HeaderID == kZip64ExtraID || field.HeaderID == kUnicodePathExtraID) continue;
            // Stops at the first field that would push the extra data past 65,535 bytes, so later
            // fields are dropped even if they are small. For example, 65,500 bytes so far plus a
            // 40-byte field gives 65,544, and the loop ends.
            if (extra.size() + 4 + field.Data.size() > 0xFFFF) break;
            xw.U16(field.HeaderID);
            xw.U16(uint16_t(field.Data.size()));
            xw.Bytes(field.Data.data(), field.Data.size());
        }
    h.FileNameLength = uint16_t(name.Bytes.size());
    h.ExtraFieldLength = uint16_t(extra.size());
    h.CommentLength = uint16_t(comment.size());

    std::vector<uint8_t>& b = out.Bytes;
    b.clear();
    TLEWriter fw(b);
    h.Write(fw);
    b.insert(b.end(), name.Bytes.begin(), name.Bytes.end());
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), comment.begin(), comment.end());
}

// Truncates the stream at the directory start, writes every central record, then writes the end
// records and the archive comment. With AtEnd the directory follows all bytes already present;
// otherwise the old directory and its end records are overwritten.
void TDZVDirManager::SaveDirectory(TDirectoryPlace Place, TStream* Stream) {
    if (Stream) m_stream = Stream;
    int64_t start = Place == TDirectoryPlace::AtEnd ? m_stream->Size() : ExistingDirectoryStart();
    m_stream->SetSize(start);
    m_stream->SetPosition(start);

    bool multi = MultiVolume();
    int32_t volumeNumber = m_host.CurrentVolumeNumber();
    // Volume numbers outside 0 to 65,534 are stored in the 16-bit fields as the Zip64 marker.
    uint16_t volumeField = volumeNumber >= 0 && volumeNumber < 0xFFFF ? uint16_t(volumeNumber) : kZip64Marker16;
    // This is the volume where the directory starts, kept before writing can move on to later
    // volumes.
    uint16_t dirVolumeField = volumeField;
    TDZVVolumeNumberInfo volume;
    volume.SetNumber(volumeNumber);

    bool native = IsNativeArchive();
    std::string archiveName = m_host.ArchiveFileName();
    if (m_keys) {
        // Without its key record a protected archive could never be opened again.
        if (!HasKeyRecordField(m_directory)) throw std::logic_error("a protected directory without its key record");
        // The code is computed before the loop because each item's key record field is written
        // from m_keyRecord.
        m_keyRecord.DirectoryMac = DirectoryCode(m_directory, m_archiveComment, m_keyRecord, *m_keys);
    }
    TDirectoryWriter writer(m_host, m_stream, volume, multi);
    std::vector<uint8_t> fixed;
    TCentralRecordParts parts;
    for (int32_t i = 0; i < m_directory.Count(); ++i) {
        TDirItem& item = m_directory.ItemPtr(i);
        // A ZIP entry that has a stored record is copied byte for byte, and the whole record is
        // asked to stay together.
        if (!native && StoredRecordFor(item, fixed)) {
            writer.Write(fixed.data(), fixed.size(), int64_t(fixed.size()));
            continue;
        }
        EncodeCentralRecord(item, archiveName, parts);
        // The item takes the header as stored, so its lengths match the bytes just encoded and
        // yield the offsets below.
        static_cast<TCentralHeader&>(item) = parts.Header;
        const std::vector<uint8_t>& b = parts.Bytes;
        // A 10-byte name and a 24-byte extra field put the extra at kCentralHeaderSize + 10 and
        // the comment at kCentralHeaderSize + 34.
        const size_t nameAt = kCentralHeaderSize, extraAt = nameAt + item.FileNameLength,
                     commentAt = extraAt + item.ExtraFieldLength;
        // The whole entry stays on one volume: the reader moves to the next volume only between entries.
        writer.Write(b.data(), kCentralHeaderSize,
                     int64_t(item.FileNameLength) + item.ExtraFieldLength + item.CommentLength);
        writer.Write(b.data() + nameAt, item.FileNameLength, -1);
        if (item.ExtraFieldLength) writer.Write(b.data() + extraAt, item.ExtraFieldLength, -1);
        writer.Write(b.data() + commentAt, item.CommentLength, -1);
    }
    // The buffer must be flushed before Position() is read; otherwise the end records would be
    // placed in front of bytes still buffered.
    writer.Flush();

    // This includes the stored records, since Write counts every byte.
    uint64_t dirSize = writer.Written();
    // The end records begin here, on the last volume written.
    int64_t position = m_stream->Position();
    // The directory may have continued on later volumes; the end records lie on the last of them.
    int32_t lastVolume = m_host.CurrentVolumeNumber();
    volumeField = lastVolume >= 0 && lastVolume < 0xFFFF ? uint16_t(lastVolume) : kZip64Marker16;
    int64_t count = m_directory.Count();
    m_endRecord.Signature = native ? kNativeEndSignature : kZipEndSignature;
    m_endRecord.DiskNumber = volumeField;
    m_endRecord.CentralDirDisk = dirVolumeField;
    // With 70,000 entries, both 16-bit counts hold 0xFFFF, and the Zip64 end record carries
    // 70,000.
    m_endRecord.EntriesOnDisk = m_endRecord.TotalEntries = count < 0xFFFF ? uint16_t(count) : kZip64Marker16;
    m_endRecord.CentralDirSize = dirSize < kZip64Marker32 ? uint32_t(dirSize) : kZip64Marker32;
    m_endRecord.CentralDirOffset = uint64_t(start) < kZip64Marker32 ? uint32_t(start) : kZip64Marker32;
    m_endRecord.CommentLength = uint16_t(m_archiveComment.size());

    std::vector<uint8_t> tail;
    TLEWriter tw(tail);
    // Zip64 records are written when the end records start at or beyond the 32-bit marker, or when
    // the count does not fit in 16 bits. In a single volume the directory offset and size are both
    // at most `position`, so they fit whenever it does.
    m_isZip64 = uint64_t(position) >= kZip64Marker32 || count >= 0xFFFF;
    if (m_isZip64) {
        m_zip64EndRecord = TZip64EndRecord();
        m_zip64EndRecord.Signature = kZip64EndSignature;
        m_zip64EndRecord.RecordSize = kZip64EndRecordBodySize;
        m_zip64EndRecord.VersionMadeBy = kZip64EndRecordVersion;
        m_zip64EndRecord.VersionNeeded = kZip64EndRecordVersion;
        // Negative volume numbers are written as 0.
        m_zip64EndRecord.DiskNumber = uint32_t(std::max(lastVolume, 0));
        m_zip64EndRecord.CentralDirDisk = uint32_t(std::max(volumeNumber, 0));
        m_zip64EndRecord.EntriesOnDisk = m_zip64EndRecord.TotalEntries = uint64_t(count);
        m_zip64EndRecord.CentralDirSize = dirSize;
        m_zip64EndRecord.CentralDirOffset = uint64_t(start);
        m_zip64Locator = TZip64Locator();
        m_zip64Locator.Signature = kZip64LocatorSignature;
        // The Zip64 end record is written first, at `position`, followed by the locator and then
        // the end record; this is the order ExistingDirectoryStart reads back.
        m_zip64Locator.Zip64EndOffset = uint64_t(position);
        m_zip64Locator.Zip64EndDisk = uint32_t(std::max(lastVolume, 0));
        // Volumes are counted from 0, so the total is the last number plus one.
        m_zip64Locator.TotalDisks = uint32_t(std::max(lastVolume, 0)) + 1;
        m_zip64EndRecord.Write(tw);
        m_zip64Locator.Write(tw);
    }
    m_endRecord.Write(tw);
    tw.Bytes(m_archiveComment.data(), m_archiveComment.size());
    // The end records are written straight to the current volume, outside its size limit.
    m_stream->WriteBuffer(tail.data(), tail.size());
    if (multi) m_host.FinishVolumes(m_stream);
}

// UnlockProtection calls this only after the names were revealed and the directory code matched;
// later saves seal entries and compute the code with these keys.
void TDZVDirManager::SetProtection(std::shared_ptr<const TArchiveKeys> Keys, const TKeyRecord& Record) {
    m_keys = std::move(Keys);
    m_keyRecord = Record;
}

// Anything already in the stream is discarded and replaced by the SFX stub, and m_stubOffset
// becomes the stub's size in bytes.
void TDZVDirManager::WriteStub() {
    TFileStream stub(m_host.SFXStub(), fm::OpenRead | fm::ShareDenyNone);
    int64_t size = stub.Size();
    if (MultiVolume()) {
        int64_t limit = m_host.FirstVolumeSizeLimit();
        // A limit of 0 or less counts as no limit; otherwise the stub must fit on the first
        // volume.
        if (limit > 0 && limit < size) throw EDZVException(TNativeError::StubTooLarge, m_host.ArchiveFileName());
    }
    m_stream->SetSize(0);
    m_stream->SetPosition(0);
    m_stream->CopyFrom(stub, -1);
    m_stubOffset = size;
}

}  // namespace sorvel
