#include "engine/ItemSizes.h"
#include "engine/ZipItemWriter.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipAes.h"
#include "engine/BaseArchiver.h"
#include "engine/ItemData.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"
#include "platform/ByteOrder.h"
#include "platform/DosDateTime.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr uint8_t kAes256 = 3;
constexpr size_t kSaltSize = 16;

class TDeflater {
public:
    explicit TDeflater(int level) {
        m_ok = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TDeflater() {
        if (m_ok) deflateEnd(&m_stream);
    }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;
    bool Ok() const { return m_ok; }
    // Compresses n bytes (finish: the last of them) and hands every produced piece to out.
    template <typename F>
    bool Run(const uint8_t* data, size_t n, bool finish, F&& out) {
        m_stream.next_in = const_cast<uint8_t*>(data);
        m_stream.avail_in = uInt(n);
        for (;;) {
            m_stream.next_out = m_buffer;
            m_stream.avail_out = sizeof m_buffer;
            const int ret = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
            if (ret == Z_STREAM_ERROR) return false;
            const size_t produced = sizeof m_buffer - m_stream.avail_out;
            if (produced) out(m_buffer, produced);
            if (finish ? ret == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out != 0)) return true;
        }
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
    uint8_t m_buffer[1 << 16];
};

}  // namespace

TZipWriteResult WriteZipItemData(TStream& source, TStream& dest, int level, const std::string& password,
                                 const std::function<bool(double, double)>& beforeChunk) {
    TZipWriteResult r;
    r.SourceSize = uint64_t(source.Size());
    source.SetPosition(0);
    std::unique_ptr<TZipAes> aes;
    if (!password.empty()) {
        uint8_t head[kSaltSize + kZipAesVerifierSize];
        FillSecureRandom(head, kSaltSize);
        aes = std::make_unique<TZipAes>();
        aes->Init(password, kAes256, head, head + kSaltSize);
        dest.WriteBuffer(head, sizeof head);
        r.BytesWritten += sizeof head;
    }
    std::vector<uint8_t> scratch;
    auto out = [&](const uint8_t* data, size_t n) {
        if (aes) {
            scratch.assign(data, data + n);
            aes->Encrypt(scratch.data(), n);
            data = scratch.data();
        }
        dest.WriteBuffer(data, n);
        r.BytesWritten += n;
    };
    std::unique_ptr<TDeflater> deflater;
    if (level > 0) {
        deflater = std::make_unique<TDeflater>(std::clamp(level, 1, 9));
        if (!deflater->Ok()) return r;
    }
    std::vector<uint8_t> input(size_t(std::min<uint64_t>(kChunk, std::max<uint64_t>(r.SourceSize, 1))));
    uint32_t crc = 0xFFFFFFFFu;
    while (r.BytesRead < r.SourceSize) {
        if (!beforeChunk(double(r.BytesRead), double(r.SourceSize))) {
            r.Cancelled = true;
            return r;
        }
        const size_t n = size_t(std::min<uint64_t>(input.size(), r.SourceSize - r.BytesRead));
        const size_t got = source.Read(input.data(), n);
        if (got == 0) break;  // the file shrank: the shortfall shows in BytesRead
        UpdateCRC32(input.data(), int64_t(got), crc);
        r.BytesRead += got;
        if (deflater) {
            if (!deflater->Run(input.data(), got, false, out)) return r;
        } else {
            out(input.data(), got);
        }
    }
    if (deflater && !deflater->Run(nullptr, 0, true, out)) {
        r.BytesRead = 0;
        return r;
    }
    if (aes) {
        uint8_t code[kZipAesCodeSize];
        aes->Code(code);
        dest.WriteBuffer(code, sizeof code);
        r.BytesWritten += sizeof code;
    }
    r.Crc = ~crc;
    return r;
}

}  // namespace sorvel

// ---- the engine's side: header fields, sizes, progress ----

namespace sorvel {

namespace {

constexpr uint16_t kMethodAes = 99;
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

}  // namespace

std::vector<uint8_t> TBaseArchiver::PrepareZipItem(TDirItem& Item, bool HasData, TLocalHeader& Local) {
    const bool aes = HasData && !Item.Work().Password.empty();
    const uint16_t dataMethod = HasData && Item.ItemCompressionMode > 0 ? kZipMethodDeflated : kZipMethodStored;
    if (!HasData) Item.ItemCompressionMode = 0;
    Item.Method = aes ? kMethodAes : dataMethod;
    Local.Flags = aes ? kFlagEncrypted : 0;
    if (aes) Local.VersionNeeded = std::max(Local.VersionNeeded, kAesVersionNeeded);
    Item.VersionNeeded = Local.VersionNeeded;
    Item.VersionMadeBy = kMadeByUnix;
    // Items from memory have no mode of their own: they get the usual one of their kind.
    if (Item.PosixMode() == 0) Item.ExternalAttributes |= (Item.IsDirectory() ? kDefaultDirectoryMode : kDefaultFileMode) << 16;

    Item.ExtraFields.clear();
    TExtraField time{kExtendedTimeExtraID, 5, std::vector<uint8_t>(5)};
    time.Data[0] = kTimeHasModification;
    const uint32_t dos = (uint32_t(Item.LastModDate) << 16) | Item.LastModTime;
    StoreLE32(time.Data.data() + 1, uint32_t(DosToDateTime(dos)));
    Item.ExtraFields.push_back(std::move(time));
    if (aes) {
        TZipAesField field;
        field.VendorVersion = 2;
        field.Strength = 3;
        field.Method = dataMethod;
        std::vector<uint8_t> data = field.Data();
        Item.ExtraFields.push_back({kAesExtraID, uint16_t(data.size()), std::move(data)});
    }
    std::vector<uint8_t> bytes;
    for (const TExtraField& field : Item.ExtraFields) AppendField(bytes, field);
    return bytes;
}

bool TBaseArchiver::StoreZipItemData(TStream& Source, TStream& Dest, TDirItem& Item) {
    const auto op = TDZVProcessOperation(Item.Operation);
    const bool aes = Item.Method == kMethodAes;
    const TZipWriteResult r =
        WriteZipItemData(Source, Dest, Item.ItemCompressionMode, aes ? Item.Work().Password : std::string(),
                         [&](double done, double total) { return ReportBlockProgress(Item.FileName, op, done, total); });
    if (r.Cancelled) return false;
    if (r.BytesRead != r.SourceSize)
        throw EDZVException(TNativeError::IncompleteSource, m_fileName,
                            {std::to_string(r.SourceSize), std::to_string(r.BytesRead)});
    SetStoredSizes(Item, r.BytesWritten, r.SourceSize, m_zip64Mode == zmAlways);
    Item.Crc32 = aes ? 0 : r.Crc;  // AE-2: the authentication code stands in for the CRC
    if (Item.HasZip64 && m_zip64Mode == zmDisabled)
        throw EDZVException(TNativeError::ItemNeedsZip64, m_fileName, {Item.Work().SourceFileName});
    return true;
}

}  // namespace sorvel
