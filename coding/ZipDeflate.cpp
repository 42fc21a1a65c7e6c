// Method 8 written: raw deflate (no zlib header) at a level, through zlib as a stream, or through libdeflate
// for data held whole (about twice as fast at the same level, and no larger).
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "coding/ZipMethods.h"

namespace sorvel {

namespace {

class TZipDeflater final : public TZipEncoder {
public:
    explicit TZipDeflater(int level) {
        m_ok = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TZipDeflater() override {
        if (m_ok) deflateEnd(&m_stream);
    }
    TZipDeflater(const TZipDeflater&) = delete;
    TZipDeflater& operator=(const TZipDeflater&) = delete;
    bool Ok() const { return m_ok; }

    bool Encode(const uint8_t* Data, size_t Size, bool Finish, const TZipEmit& Emit) override {
        m_stream.next_in = const_cast<uint8_t*>(Data);
        m_stream.avail_in = uInt(Size);
        for (;;) {
            m_stream.next_out = m_buffer;
            m_stream.avail_out = sizeof m_buffer;
            const int ret = deflate(&m_stream, Finish ? Z_FINISH : Z_NO_FLUSH);
            if (ret == Z_STREAM_ERROR) return false;
            const size_t produced = sizeof m_buffer - m_stream.avail_out;
            if (produced && !Emit(m_buffer, produced)) return false;
            if (Finish ? ret == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out != 0)) return true;
        }
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
    uint8_t m_buffer[1 << 16];
};

}  // namespace

bool ZipDeflateWhole(int Level, const uint8_t* Data, size_t Size, std::vector<uint8_t>& Out) {
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(Level), &libdeflate_free_compressor);
    if (!compressor) return false;
    Out.resize(libdeflate_deflate_compress_bound(compressor.get(), Size));
    const size_t produced = libdeflate_deflate_compress(compressor.get(), Data, Size, Out.data(), Out.size());
    if (produced == 0) return false;  // within the bound this does not happen
    Out.resize(produced);
    return true;
}

std::unique_ptr<TZipEncoder> MakeZipDeflater(int Level) {
    auto deflater = std::make_unique<TZipDeflater>(Level);
    if (!deflater->Ok()) return nullptr;
    return deflater;
}

}  // namespace sorvel
