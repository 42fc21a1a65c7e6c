// Standard ZIP item data: stored or raw deflate through zlib, under WinZip AES-256 with a password.
#include "engine/ZipItemWriter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipMethods.h"
#include "coding/ZipAes.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr uint8_t kAes256 = 3;
constexpr size_t kSaltSize = 16;

}  // namespace

TItemWriteResult WriteZipItemData(TStream& source, TStream& dest, int level, const std::string& password,
                                 const std::function<bool(double, double)>& beforeChunk) {
    TItemWriteResult r;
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
        return true;
    };
    std::unique_ptr<TZipEncoder> deflater;
    if (level > 0) {
        deflater = MakeZipDeflater(std::clamp(level, 1, 9));
        if (!deflater) return r;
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
            if (!deflater->Encode(input.data(), got, false, out)) return r;
        } else {
            out(input.data(), got);
        }
    }
    if (deflater && !deflater->Encode(nullptr, 0, true, out)) {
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
