// The native kind: this engine's items (methods 252..255), their data in blocks coded by ItemData, each
// compressed and encrypted on its own, their names in the archive's code page, enciphered where the item
// says so, their password checked against the data header's check block. In a protected archive an encrypted
// item carries an identifier instead of its name: its key is derived from the archive's keys and the
// identifier, its name is sealed in the directory and its CRC-32 only in its blocks.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "coding/ZipMethods.h"
#include "engine/AlgorithmNames.h"
#include "engine/ExtractPrefetch.h"
#include "engine/ItemIO.h"
#include "engine/ItemKind.h"
#include "engine/ItemPrefetch.h"
#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "format/ItemDataHeader.h"
#include "format/LocalHeader.h"
#include "format/NameEncryption.h"
#include "format/ProtectedDirectory.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

class TNativeItemKind final : public TWritableItemKind {
public:
    void CheckReadable(const TDirItem&, const std::string&) const override {}

    TExtractResult ReadData(IItemSource& Source, TDirItem& Item, TStream& Output, std::string& Password,
                            TItemDataRead& Read) const override {
        const uint64_t compressedSize = Item.CompressedSize64();
        const uint64_t expectedSize = Item.UncompressedSize64();
        // An item decoded ahead needs nothing more of the archive: its local header was read for the decoding.
        const TDecodedItem* decoded = nullptr;
        if (TExtractPrefetch* prefetch = Source.Prefetch())
            decoded = prefetch->Take(Item.LocalHeaderOffset64(), compressedSize, expectedSize,
                                     Item.IsEncrypted() ? Password : std::string());
        // Bytes in a file written ahead serve only as that file, taken over as the output.
        if (decoded && decoded->InFile && !decoded->FileIsOutput) decoded = nullptr;
        if (!decoded) Source.PositionAtData(Item);

        TItemDataEvents events;
        events.BeforeBlock = [&](double done, double total) { return Source.Progress(done, total); };
        events.AskPassword = [&](std::string& password) { return Source.AskPassword(Item.FileName, password); };
        const TStoredReader reader = [&](void* buffer, size_t n) { return Source.Read(buffer, n); };
        std::optional<TItemProtection> protection;
        if (const auto id = ProtectedItemId(Item)) protection = TItemProtection{Source.Settings().Keys, *id};
        const TItemReadResult r =
            decoded ? WriteDecodedItem(*decoded, Output, events)
                    : ReadNativeItemData(reader, compressedSize, expectedSize, Password, Output, events,
                                         ResolveThreads(Source.Settings().Threads), &Source.Workspace(),
                                         protection ? &*protection : nullptr);
        if (r.Skipped) return TExtractResult::Skipped;
        if (r.Cancelled) return TExtractResult::Cancelled;
        if (!r.Ok) return TExtractResult::Damaged;
        Read.BytesWritten = r.BytesWritten;
        Read.Crc = r.Crc;
        return TExtractResult::Done;
    }

    // A protected item's masked CRC-32 is checked with its blocks.
    bool HasCrc(const TDirItem& Item) const override { return !ProtectedItemId(Item); }

    bool PasswordOpens(IItemSource& Source, const TDirItem& Item, const std::string& Password) const override {
        Source.PositionAtData(Item);
        uint8_t raw[TItemDataHeader::Size];
        if (!Source.Read(raw, sizeof raw)) return false;
        TLEReader r(raw, sizeof raw);
        const TItemDataHeader header = TItemDataHeader::Read(r);
        if (!header.IsEncrypted()) return false;
        // A protected item proves no password by itself: only its archive's key record does, and that is gone
        // when this is asked (a directory rebuilt from the item headers).
        if (header.Crypto == caXChaCha20)
            throw EDZVException(TNativeError::KeyRecordUnreadable, Source.Settings().ArchiveName);
        return PasswordMatches(header, Password);
    }

    // The check entry settles the password when the archive is opened.
    bool WaitsForPassword() const override { return false; }
    // A protected item is decoded in its turn, with the archive's keys.
    bool DecodesAhead(const TDirItem& Item) const override { return !ProtectedItemId(Item); }
    bool DerivesKeyAhead(const TDirItem&, uint8_t&) const override { return false; }  // decoded whole ahead

    TItemAlgorithms Algorithms(const TDirItem& Item, const std::string& ArchiveCipher) const override {
        TItemAlgorithms names;
        switch (Item.Method) {
            case kMethodZLIB: names.Compression = CompressionAlgorithmToText(caZLIB); break;
            case kMethodBZIP: names.Compression = CompressionAlgorithmToText(caBZIP); break;
            case kMethodPPM: names.Compression = CompressionAlgorithmToText(caPPM); break;
            default: names.Compression = ZipMethodName(kZipMethodStored);
        }
        if (Item.IsEncrypted()) names.Encryption = ArchiveCipher;
        return names;
    }

    uint16_t VersionNeeded(bool Zip64) const override { return Zip64 ? kNativeItemVersionZip64 : kNativeItemVersion; }
    uint32_t NoDataCrc() const override { return 0xFFFFFFFFu; }

    std::vector<uint8_t> PrepareFields(TDirItem& Item, bool, TLocalHeader& Local) const override {
        Item.VersionMadeBy = Item.VersionNeeded = Local.VersionNeeded;
        Local.Flags = Item.Work().Password.empty() ? 0 : kFlagEncrypted;
        // A protected item's name is sealed in the directory; its local header carries only its identifier.
        const std::optional<TItemId> id = ProtectedItemId(Item);
        if (!id) return {};
        const std::vector<uint8_t> field = ProtectedLocalField(*id);
        std::vector<uint8_t> extra(4 + field.size());
        StoreLE16(extra.data(), kProtectedItemExtraID);
        StoreLE16(extra.data() + 2, uint16_t(field.size()));
        std::copy(field.begin(), field.end(), extra.begin() + 4);
        return extra;
    }

    TEncodedName EncodeName(const TDirItem& Item, TLocalHeader& Local, const TNameSettings& Names) const override {
        if (ProtectedItemId(Item)) return {};
        TEncodedName name =
            EncodeItemName(Item.FileName, NameCodePage(Names.OEMFileNames),
                           NameCipher(NameIsEnciphered(true, Local.VersionNeeded, Local.Flags)), Names.ArchiveName);
        if (name.Utf8) Local.Flags |= kFlagUtf8Name;
        if (name.Raw) Local.Flags |= kFlagRawName;
        return name;
    }

    TItemCoding AheadCoding(const TDirItem& Item, const TItemDataSettings& Settings) const override {
        return ItemCodingOf(Item, Settings);
    }
    // So it is for deflate; a bzip2 or PPM stream costs a set-up of a few hundred microseconds whatever its
    // size, and the small files of a tree, coded in turn, kept the calling thread busy after the workers ran
    // out of work.
    uint32_t MinAheadSize(const TItemCoding& Coding) const override {
        return Coding.Mode > 0 && Coding.Algorithm != caZLIB ? 1 : 4096;
    }
    TItemWriteResult CodeAhead(TStream& Source, TStream& Dest, const TItemCoding& Coding,
                               const std::function<bool(double, double)>& Progress,
                               TItemWorkspace& Workspace) const override {
        TItemDataEvents events;
        events.BeforeBlock = Progress;
        return WriteItemData(Source, Dest, Coding, events, 1, &Workspace);
    }

    TItemDataWritten WriteData(IItemTarget& Target, TStream& Source, TStream& Dest, const TDirItem& Item,
                               const TPreparedItem* Prepared) const override {
        TItemDataEvents events;
        events.BeforeBlock = [&](double done, double total) { return Target.Progress(done, total); };
        const TItemWriteResult r =
            Prepared && Prepared->Result.SourceSize == uint64_t(Source.Size())
                ? WritePreparedItem(*Prepared, Dest, events)
                : WriteItemData(Source, Dest, ItemCodingOf(Item, Target.Settings()), events,
                                ResolveThreads(Target.Settings().Threads), &Target.Workspace());
        // A protected item's CRC-32 is kept only masked in its item data, where the key is needed to read it.
        const bool sealed = !Item.Work().Password.empty() && Target.Settings().Crypto == caXChaCha20;
        return {r.SourceSize, r.BytesRead, r.BytesWritten, sealed ? 0 : r.Crc, r.Cancelled};
    }
};

}  // namespace

const TWritableItemKind& NativeItemKind() {
    static const TNativeItemKind kind;
    return kind;
}

}  // namespace sorvel
