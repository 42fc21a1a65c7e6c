// Searching the stream: the end record from the back, local headers forward, and the stub offset.
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "format/DirManager.h"
#include "format/ItemText.h"
#include "format/LocalHeader.h"

namespace sorvel {

namespace {

constexpr int64_t kEndSearchBytes = 65600;  // an end record with a 65,535-byte comment fits
constexpr int64_t kSearchWindow = 65535;

bool SignatureAt(const uint8_t* p, uint32_t signature) { return LoadLE32(p) == signature; }

// Looks forward from `from` for any of the signatures, in windows of up to 64 KiB that overlap by
// 4 bytes, and returns the first hit that `accept` takes, or -1. The stream position is restored.
int64_t SearchForward(TStream& stream, int64_t from, std::initializer_list<uint32_t> signatures,
                      const std::function<bool(int64_t)>& accept) {
    int64_t saved = stream.Position();
    int64_t size = stream.Size();
    int64_t result = -1;
    std::vector<uint8_t> window;
    int64_t start = std::max<int64_t>(from, 0);
    // The window grows from a small one: a rebuild searches once per item, and the next header usually lies
    // right behind the last.
    int64_t windowSize = std::min<int64_t>(4096, kSearchWindow);
    while (result < 0 && start < size) {
        size_t want = size_t(std::min(windowSize, size - start));
        windowSize = std::min<int64_t>(windowSize * 2, kSearchWindow);
        window.resize(want);
        stream.SetPosition(start);
        size_t got = stream.Read(window.data(), want);
        for (size_t k = 0; got >= 4 && k + 4 <= got && result < 0; ++k) {
            for (uint32_t sig : signatures) {
                if (SignatureAt(window.data() + k, sig) && accept(start + int64_t(k))) {
                    result = start + int64_t(k);
                    break;
                }
            }
        }
        if (got < want || start + int64_t(got) >= size) break;
        int64_t next = start + int64_t(got) - 4;
        if (next <= start) break;
        start = next;
    }
    stream.SetPosition(saved);
    return result;
}

}  // namespace

TEndRecordSearch TDZVDirManager::FindEndRecord(uint32_t Signature) {
    TEndRecordSearch result;
    int64_t size = m_stream->Size();
    int64_t w = std::min(size, kEndSearchBytes);
    if (w < int64_t(kEndRecordSize)) return result;
    int64_t base = size - w;
    m_stream->SetPosition(base);
    std::vector<uint8_t> buf = ReadStreamBytes(*m_stream, size_t(w));
    uint8_t sig[4];
    StoreLE32(sig, Signature);
    // Backwards from the end: the valid candidate nearest to the end of the file wins.
    for (int64_t i = w - 1; i >= 3; --i) {
        if (buf[size_t(i)] != sig[3] || !SignatureAt(buf.data() + i - 3, Signature)) continue;
        int64_t cand = i - 3;
        if (w - cand < int64_t(kEndRecordSize)) continue;
        TLEReader r(buf.data() + cand, kEndRecordSize);
        TEndRecord record = TEndRecord::Read(r);
        if (size != base + cand + int64_t(kEndRecordSize) + record.CommentLength) continue;
        result.Found = true;
        result.Position = base + cand;
        result.Record = record;
        const char* comment = reinterpret_cast<const char*>(buf.data() + cand + kEndRecordSize);
        result.Comment = DecodeComment(std::string_view(comment, record.CommentLength));
        break;
    }
    return result;
}

bool TDZVDirManager::IsEndRecordPresent() {
    // The PK record is looked for as well, so that a ZIP archive in volumes is recognised too.
    TEndRecordSearch found = FindEndRecord(kNativeEndSignature);
    if (!found.Found) found = FindEndRecord(kZipEndSignature);
    m_endRecord = found.Record;
    m_archiveComment = found.Comment;
    return m_host.AcceptMissingEndRecord() || found.Found;
}

int64_t TDZVDirManager::FindLocalHeader(int64_t From) {
    int64_t size = m_stream->Size();
    return SearchForward(*m_stream, From, {kNativeLocalSignature},
                         [size](int64_t pos) { return pos + int64_t(kLocalHeaderSize) <= size; });
}

void TDZVDirManager::DetectStubOffset(int64_t EndRecordPosition) {
    if (m_directory.Count() == 0) {
        m_stubOffset = EndRecordPosition;  // everything in front of the end record is stub
        return;
    }
    const TDirItem& first = m_directory.ItemPtr(0);
    uint64_t start = first.LocalHeaderOffset64();
    int64_t size = m_stream->Size();
    m_stubOffset = 0;
    if (start >= uint64_t(size)) return;
    // With a data descriptor (bit 3) the local crc and sizes are zero; only the other fields can match.
    bool sizesInDescriptor = (first.Flags & 0x0008) != 0;
    TStream& stream = *m_stream;
    auto matches = [&](int64_t pos) {
        if (pos + int64_t(kLocalHeaderSize) > size) return false;
        stream.SetPosition(pos);
        TLocalHeader h = ReadStreamRecord<TLocalHeader>(stream);
        if (pos + int64_t(kLocalHeaderSize) + h.FileNameLength > size) return false;
        if (h.VersionNeeded != first.VersionNeeded || h.Flags != first.Flags || h.Method != first.Method ||
            h.LastModTime != first.LastModTime || h.LastModDate != first.LastModDate)
            return false;
        if (sizesInDescriptor) return true;
        return h.Crc32 == first.Crc32 && h.CompressedSize == first.CompressedSize &&
               h.UncompressedSize == first.UncompressedSize;
    };
    // Both local signatures are looked for: a ZIP archive with a stub put in front is corrected too.
    int64_t found = SearchForward(stream, int64_t(start), {kNativeLocalSignature, kZipLocalSignature}, matches);
    if (found >= 0) m_stubOffset = found - int64_t(start);
}

void TDZVDirManager::ShiftOffsets() {
    for (int32_t i = 0; i < m_directory.Count(); ++i) {
        TDirItem& item = m_directory.ItemPtr(i);
        // An offset pushed past 4 GiB by the stub moves into the Zip64 value instead of wrapping.
        item.SetLocalHeaderOffset64(item.LocalHeaderOffset64() + uint64_t(m_stubOffset),
                                    item.LocalHeaderOffset == kZip64Marker32);
    }
}

}  // namespace sorvel
