// An engine that opens its volume services to the tests, with an item writer that goes through the
// volumes the way the commit does and an item reader that follows the extraction's steps.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "coding/Crc32.h"
#include "engine/DidoZovuvora.h"
#include "engine/ItemData.h"
#include "format/ByteIO.h"
#include "format/LocalHeader.h"

namespace sorvel::test {

class TVolumeEngine : public TDidoZovuvora {
public:
    using TBaseArchiver::CheckMultiVolumeModification;

    // The engine's item reader under the engine's settings.
    bool ReadAcrossVolumes(void* Buffer, size_t Count, TDZVVolumeNumberInfo& Volume) {
        return ItemReader().ReadAcrossVolumes(Buffer, Count, Volume, ItemDataSettings());
    }
    // The item's kind's password check at the archive stream's position (the item's data).
    bool PasswordOpensHere(const TDirItem& Item, const std::string& Password, TDZVVolumeNumberInfo& Volume) {
        return ItemReader().PasswordOpensHere(Item, Volume, Password, ItemDataSettings());
    }
    // The item's kind's data read from the archive stream's position; a password given at its question
    // becomes the engine's, as in extraction.
    TExtractResult ReadDataHere(TDirItem& Item, TStream& Output, TItemDataRead& Read, TDZVVolumeNumberInfo& Volume) {
        std::string password = Password();
        const TExtractResult result = ItemReader().ReadDataHere(Item, Output, Volume, password, ItemDataSettings(), Read);
        SetPassword(password);
        return result;
    }

    // The volume writer's services under the names the tests use.
    void CopyToVolumes(TStream& Source, int64_t Count, int64_t KeepTogether) {
        Volumes().CopyToVolumes(Source, Count, KeepTogether);
    }
    TDZVVolumeNumberInfo& CurrentVolume() { return Volumes().Current(); }
    const std::string& CurrentVolumeFileName() { return Volumes().CurrentFileName(); }
    void OpenVolume(TDZVVolumeNumberInfo& Volume) { Volumes().OpenVolume(Volume); }
    void WriteOrFail(const void* Buffer, size_t Count, int64_t KeepTogether, TDZVVolumeNumberInfo& Volume,
                     TStream*& Stream) {
        Volumes().WriteOrFail(Buffer, Count, KeepTogether, Volume, Stream);
    }

    // What the last ReadItemTo or Extract reported.
    TExtractResult LastResult = TExtractResult::Done;
    bool Cancelled() const { return LastResult == TExtractResult::Cancelled; }
    bool SkipRequested() const { return LastResult == TExtractResult::Skipped; }

    // Writes a native item (stored in mode 0, else deflated) into a scratch stream and copies it into the
    // volumes: the local header with its name in one piece that never straddles, then the item data.
    void AppendItem(const std::string& name, const std::string& data) {
        TMemoryStream scratch;
        TLocalHeader h;
        h.VersionNeeded = kNativeItemVersion;
        h.Method = CompressionMode() == 0 ? kMethodStored : kMethodZLIB;
        h.LastModTime = 0x6000;
        h.LastModDate = 0x5821;
        h.FileNameLength = uint16_t(name.size());
        WriteStreamRecord(scratch, h);
        scratch.WriteBuffer(name.data(), name.size());
        TMemoryStream source;
        if (!data.empty()) source.WriteBuffer(data.data(), data.size());
        TItemWriteResult r = WriteItemData(source, scratch, {caZLIB, CompressionMode(), caRijndael_128, ""}, {});
        ASSERT_EQ(r.BytesRead, data.size());
        h.Crc32 = r.Crc;
        h.CompressedSize = uint32_t(r.BytesWritten);
        h.UncompressedSize = uint32_t(data.size());
        scratch.SetPosition(0);
        WriteStreamRecord(scratch, h);

        const int64_t piece = int64_t(kLocalHeaderSize + name.size());
        scratch.SetPosition(0);
        CopyToVolumes(scratch, piece, 0);
        TDirItem item;
        item.VersionNeeded = item.VersionMadeBy = h.VersionNeeded;
        item.Method = h.Method;
        item.LastModTime = h.LastModTime;
        item.LastModDate = h.LastModDate;
        item.Crc32 = h.Crc32;
        item.CompressedSize = h.CompressedSize;
        item.UncompressedSize = h.UncompressedSize;
        item.ExternalAttributes = kAttrArchive;
        item.FileName = name;
        item.DiskNumberStart = uint16_t(CurrentVolume().VolumeNumber());
        item.LocalHeaderOffset = uint32_t(ArchiveStream()->Position() - piece);
        CopyToVolumes(scratch, -1, -1);
        DirManager()->Directory().Add(item);
    }

    // The volume record of item Index, as extraction builds it.
    TDZVVolumeNumberInfo VolumeOf(int Index) {
        const TDirItem& item = DirManager()->Directory().ItemPtr(Index);
        TDZVVolumeNumberInfo v;
        v.SetLastVolumeNumber(DirManager()->EndRecord().DiskNumber);
        v.SetNumber(int32_t(item.VolumeNumber()));
        return v;
    }

    // Makes item Index's volume current and reads its local header and what follows it, as extraction
    // does; the archive stream is then at the item data. False when the header cannot be had.
    bool SeekToItemData(int Index, TDZVVolumeNumberInfo& v) {
        const TDirItem& item = DirManager()->Directory().ItemPtr(Index);
        v = VolumeOf(Index);
        OpenVolume(v);
        ArchiveStream()->SetPosition(int64_t(item.LocalHeaderOffset64()));
        uint8_t raw[kLocalHeaderSize];
        if (!ReadAcrossVolumes(raw, sizeof raw, v)) return false;
        TLEReader r(raw, sizeof raw);
        TLocalHeader h = TLocalHeader::Read(r);
        uint8_t skip[2 * 0xFFFF];
        size_t n = size_t(h.FileNameLength) + h.ExtraFieldLength;
        return n == 0 || ReadAcrossVolumes(skip, n, v);
    }

    // Reads item Index into out the way extraction does: the native block reader or the ZIP kind's reader,
    // then the size and CRC check; false when the data do not check out.
    bool ReadItemTo(int Index, TStream& out) {
        TDirItem item = DirManager()->Directory().ItemPtr(Index);
        TDZVVolumeNumberInfo v;
        LastResult = TExtractResult::Done;
        if (!SeekToItemData(Index, v)) return false;
        uint64_t written = 0;
        uint32_t crc = 0xFFFFFFFF;
        if (IsTraditionalZipMethod(item.Method)) {
            TItemDataRead read;
            LastResult = ReadDataHere(item, out, read, v);
            if (LastResult != TExtractResult::Done) return false;
            written = read.BytesWritten;
            crc = ~read.Crc;
        } else {
            std::string password = Password();
            TStoredReader read = [&](void* buffer, size_t n) { return ReadAcrossVolumes(buffer, n, v); };
            TItemReadResult res = ReadNativeItemData(read, item.CompressedSize64(), item.UncompressedSize64(),
                                                     password, out, {});
            if (!res.Ok) return false;
            written = res.BytesWritten;
            crc = ~res.Crc;
        }
        return written == item.UncompressedSize64() && ~crc == item.Crc32;
    }

    std::optional<std::string> ReadItem(int Index) {
        TMemoryStream out;
        if (!ReadItemTo(Index, out)) return std::nullopt;
        return std::string(out.Data().begin(), out.Data().end());
    }

    // Reads item Index through the engine's own item reader, its volume made current first.
    std::optional<std::string> Extract(int Index) {
        TDirItem item = DirManager()->Directory().ItemPtr(Index);
        TDZVVolumeNumberInfo v = VolumeOfItem(item);
        OpenVolume(v);
        ArchiveStream()->SetPosition(int64_t(item.LocalHeaderOffset64()));
        TMemoryStream out;
        std::string password = Password();
        LastResult = ItemReader().Read(out, item, v, password, ItemDataSettings());
        SetPassword(password);
        if (LastResult != TExtractResult::Done) return std::nullopt;
        return std::string(out.Data().begin(), out.Data().end());
    }

    // Enters a new item whose bytes come from memory, as adding would; the commit writes it.
    void EnterBytes(const std::string& name, const std::string& data, uint8_t mode) {
        TDirItem item;
        item.FileName = name;
        item.Method = MethodCode();
        item.ItemCompressionMode = mode;
        item.Work().Password = Password();
        item.Crc32 = 0xFFFFFFFF;
        item.ExternalAttributes = kAttrArchive;
        item.IsNew = true;
        item.Operation = poAdd;
        item.Work().SourceFileName = name;
        auto source = std::make_shared<TMemoryStream>();
        if (!data.empty()) source->WriteBuffer(data.data(), data.size());
        item.Work().SourceStream = source;
        item.Work().OwnsSourceStream = true;
        DirManager()->Directory().Add(item);
    }

    // Index of the item named Name, -1 when none.
    int IndexOf(const std::string& Name) {
        auto& dir = DirManager()->Directory();
        for (int i = 0; i < dir.Count(); ++i)
            if (dir.ItemPtr(i).FileName == Name) return i;
        return -1;
    }
};

inline std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

// Text-like bytes that deflate well.
inline std::string TextBytes(size_t n, uint32_t seed) {
    static const char* const words[] = {"alpha ", "beta ", "gamma ", "delta\n", "volume ", "split ", "disk ", "zip "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % 8];
    s.resize(n);
    return s;
}

}  // namespace sorvel::test
