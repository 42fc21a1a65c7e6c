// Standard ZIP items as every ZIP tool reads them: their header fields and extra fields, their UTF-8 names,
// and their data, stored or raw deflate, in the clear or under WinZip AES-256 (AE-2: salt, verifier, AES-CTR
// data, 10-byte HMAC-SHA1 code, no CRC). Everything of the AES write is here.
#include <algorithm>
#include <memory>
#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipAes.h"
#include "coding/ZipMethods.h"
#include "engine/ItemIO.h"
#include "engine/ItemPrefetch.h"
#include "engine/ZipItemKind.h"
#include "format/FormatConstants.h"
#include "format/ItemTimes.h"
#include "format/LocalHeader.h"
#include "platform/ByteOrder.h"
#include "platform/DosDateTime.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr uint8_t kAes256 = 3;
constexpr uint8_t kAe2 = 2;
constexpr size_t kSaltSize = 16;
constexpr uint16_t kAesVersionNeeded = 51;
constexpr uint16_t kMadeByUnix = 3 << 8 | 63;
constexpr uint32_t kDefaultFileMode = 0100644;
constexpr uint32_t kDefaultDirectoryMode = 0040755;
constexpr uint8_t kTimeHasModification = 1;

void AppendField(std::vector<uint8_t>& out, const TExtraField& field) {
    uint8_t head[4];
    StoreLE16(head, field.HeaderID);
    StoreLE16(head + 2, field.DataSize);
    out.insert(out.end(), head, head + 4);
    out.insert(out.end(), field.Data.begin(), field.Data.end());
}

bool IsAesItem(const TDirItem& Item) { return Item.Method == kMethodAes; }

// A source up to this size is read whole and deflated in one call (the faster coder); a larger one streams.
constexpr uint64_t kWholeItem = 4u << 20;

// Reads the whole source in chunks, raising BeforeChunk before each; false when cancelled. A source that
// shrank leaves data shorter than its size.
bool ReadWhole(TStream& Source, uint64_t Size, std::vector<uint8_t>& Data,
               const std::function<bool(double, double)>& BeforeChunk) {
    Data.resize(size_t(Size));
    size_t done = 0;
    while (done < Data.size()) {
        if (!BeforeChunk(double(done), double(Size))) return false;
        const size_t got = Source.Read(Data.data() + done, std::min(kChunk, Data.size() - done));
        if (got == 0) break;
        done += got;
    }
    Data.resize(done);
    return true;
}

// The coder of a standard ZIP item's data, for WriteData and the commit's workers (CodeAhead): Source from
// position 0 to its size at Dest's position; level 0 stores, 1..9 deflate at that level; a password encrypts
// with AES-256. BeforeChunk(done, total) is raised before each 1 MiB read; false cancels. Stream exceptions
// propagate; a codec failure shows as BytesRead < SourceSize. The CRC is that of the plain bytes,
// BytesWritten counts salt, verifier and code.
TItemWriteResult WriteZipItemData(TStream& Source, TStream& Dest, int Level, const std::string& Password,
                                  const std::function<bool(double, double)>& BeforeChunk) {
    TItemWriteResult r;
    r.SourceSize = uint64_t(Source.Size());
    Source.SetPosition(0);
    std::unique_ptr<TZipAes> aes;
    if (!Password.empty()) {
        uint8_t head[kSaltSize + kZipAesVerifierSize];
        FillSecureRandom(head, kSaltSize);
        aes = std::make_unique<TZipAes>();
        aes->Init(Password, kAes256, head, head + kSaltSize);
        Dest.WriteBuffer(head, sizeof head);
        r.BytesWritten += sizeof head;
    }
    // Data handed to out may be changed in place (encrypted).
    auto out = [&](uint8_t* data, size_t n) {
        if (aes) aes->Encrypt(data, n);
        Dest.WriteBuffer(data, n);
        r.BytesWritten += n;
        return true;
    };
    const auto finish = [&] {
        if (aes) {
            uint8_t code[kZipAesCodeSize];
            aes->Code(code);
            Dest.WriteBuffer(code, sizeof code);
            r.BytesWritten += sizeof code;
        }
        return r;
    };
    const int level = std::clamp(Level, 1, 9);
    uint32_t crc = 0xFFFFFFFFu;
    if (Level > 0 && r.SourceSize <= kWholeItem) {
        std::vector<uint8_t> input, deflated;
        if (!ReadWhole(Source, r.SourceSize, input, BeforeChunk)) {
            r.Cancelled = true;
            return r;
        }
        if (!ZipDeflateWhole(level, input.data(), input.size(), deflated)) return r;
        UpdateCRC32(input.data(), int64_t(input.size()), crc);
        r.BytesRead = input.size();
        out(deflated.data(), deflated.size());
        r.Crc = ~crc;
        return finish();
    }

    std::vector<uint8_t> scratch;
    const TZipEmit emit = [&](const uint8_t* data, size_t n) {
        scratch.assign(data, data + n);  // the coder's own buffer stays as it is
        return out(scratch.data(), n);
    };
    std::unique_ptr<TZipEncoder> deflater;
    if (Level > 0) {
        deflater = MakeZipDeflater(level);
        if (!deflater) return r;
    }
    std::vector<uint8_t> input(size_t(std::min<uint64_t>(kChunk, std::max<uint64_t>(r.SourceSize, 1))));
    while (r.BytesRead < r.SourceSize) {
        if (!BeforeChunk(double(r.BytesRead), double(r.SourceSize))) {
            r.Cancelled = true;
            return r;
        }
        const size_t n = size_t(std::min<uint64_t>(input.size(), r.SourceSize - r.BytesRead));
        const size_t got = Source.Read(input.data(), n);
        if (got == 0) break;  // the file shrank: the shortfall shows in BytesRead
        UpdateCRC32(input.data(), int64_t(got), crc);
        r.BytesRead += got;
        if (deflater) {
            if (!deflater->Encode(input.data(), got, false, emit)) return r;
        } else {
            out(input.data(), got);
        }
    }
    if (deflater && !deflater->Encode(nullptr, 0, true, emit)) {
        r.BytesRead = 0;
        return r;
    }
    r.Crc = ~crc;
    return finish();
}

}  // namespace

uint16_t TZipItemKind::VersionNeeded(bool Zip64) const { return Zip64 ? kZipItemVersionZip64 : kZipItemVersion; }

std::vector<uint8_t> TZipItemKind::PrepareFields(TDirItem& Item, bool HasData, TLocalHeader& Local) const {
    const bool aes = HasData && !Item.Work().Password.empty();
    const uint16_t dataMethod = HasData && Item.ItemCompressionMode > 0 ? kZipMethodDeflated : kZipMethodStored;
    if (!HasData) Item.ItemCompressionMode = 0;
    Item.Method = aes ? kMethodAes : dataMethod;
    Local.Flags = aes ? kFlagEncrypted : 0;
    if (aes) Local.VersionNeeded = std::max(Local.VersionNeeded, kAesVersionNeeded);
    Item.VersionNeeded = Local.VersionNeeded;
    // A Unix host, so that other tools read the POSIX mode (and a link type) from the external attributes.
    Item.VersionMadeBy = kMadeByUnix;
    // Items from memory have no mode of their own: they get the usual one of their kind.
    if (Item.PosixMode() == 0) Item.ExternalAttributes |= (Item.IsDirectory() ? kDefaultDirectoryMode : kDefaultFileMode) << 16;

    Item.ExtraFields.clear();
    TExtraField time{kExtendedTimeExtraID, 5, std::vector<uint8_t>(5)};
    time.Data[0] = kTimeHasModification;
    // The file's own seconds where known; the DOS field keeps its two-second steps and its range.
    const uint32_t dos = (uint32_t(Item.LastModDate) << 16) | Item.LastModTime;
    StoreLE32(time.Data.data() + 1, ExtendedTimestampValue(Item.Work().SourceTime.value_or(DosToDateTime(dos))));
    Item.ExtraFields.push_back(std::move(time));
    if (aes) {
        TZipAesField field;
        field.VendorVersion = kAe2;
        field.Strength = kAes256;
        field.Method = dataMethod;
        std::vector<uint8_t> data = field.Data();
        Item.ExtraFields.push_back({kAesExtraID, uint16_t(data.size()), std::move(data)});
    }
    std::vector<uint8_t> bytes;
    for (const TExtraField& field : Item.ExtraFields) AppendField(bytes, field);
    return bytes;
}

TEncodedName TZipItemKind::EncodeName(const TDirItem& Item, TLocalHeader& Local, const TNameSettings&) const {
    TEncodedName name = EncodeZipItemName(Item.FileName);
    if (name.Utf8) Local.Flags |= kFlagUtf8Name;
    return name;
}

TItemCoding TZipItemKind::AheadCoding(const TDirItem& Item, const TItemDataSettings&) const {
    // As WriteData codes it: deflate at the item's mode (0 stores), AES-256 under a password.
    TItemCoding coding;
    coding.Algorithm = caZLIB;
    coding.Mode = Item.ItemCompressionMode;
    coding.Password = Item.Work().Password;
    return coding;
}

uint32_t TZipItemKind::MinAheadSize(const TItemCoding& Coding) const {
    // An item under a password costs its key derivation whatever its size: every one is worth a worker.
    return Coding.Password.empty() ? 4096 : 0;
}

TItemWriteResult TZipItemKind::CodeAhead(TStream& Source, TStream& Dest, const TItemCoding& Coding,
                                         const std::function<bool(double, double)>& Progress, TItemWorkspace&) const {
    return WriteZipItemData(Source, Dest, Coding.Mode, Coding.Password, Progress);
}

TItemDataWritten TZipItemKind::WriteData(IItemTarget& Target, TStream& Source, TStream& Dest, const TDirItem& Item,
                                         const TPreparedItem* Prepared) const {
    const auto progress = [&](double done, double total) { return Target.Progress(done, total); };
    TItemWriteResult r;
    if (Prepared && Prepared->Result.SourceSize == uint64_t(Source.Size())) {
        TItemDataEvents events;
        events.BeforeBlock = progress;
        r = WritePreparedItem(*Prepared, Dest, events);
    } else {
        r = WriteZipItemData(Source, Dest, Item.ItemCompressionMode,
                             IsAesItem(Item) ? Item.Work().Password : std::string(), progress);
    }
    // AE-2: the authentication code stands in for the CRC.
    return {r.SourceSize, r.BytesRead, r.BytesWritten, IsAesItem(Item) ? 0 : r.Crc, r.Cancelled};
}

}  // namespace sorvel
