// Method 8: raw deflate (no zlib header), through zlib; an item's data held whole first through libdeflate,
// about twice as fast, with zlib as ever for whatever that does not decode.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "coding/ZipMethods.h"

namespace sorvel {

namespace {

// The output piece: up to 1 MiB, no larger than the item needs (at least 64 KiB), and not cleared. A ZIP
// archive's items are mostly small, and clearing 1 MiB for each showed in profiles of their extraction.
constexpr size_t kOutput = 1 << 20;
constexpr size_t kSmallestOutput = 64 << 10;
// Data held whole are decoded at once when they announce at most this much.
constexpr uint64_t kWholeOutput = 4u << 20;

size_t OutputSize(uint64_t plainSize) {
    return size_t(std::clamp<uint64_t>(plainSize, kSmallestOutput, kOutput));
}

class TZipInflater final : public TZipDecoder {
public:
    explicit TZipInflater(uint64_t plainSize)
        : m_plainSize(plainSize),
          m_outputSize(OutputSize(plainSize)),
          m_output(std::make_unique_for_overwrite<uint8_t[]>(m_outputSize)) {
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~TZipInflater() override { inflateEnd(&m_stream); }
    TZipInflater(const TZipInflater&) = delete;
    TZipInflater& operator=(const TZipInflater&) = delete;

    bool Decode(const uint8_t* Data, size_t Size, const TZipEmit& Emit) override {
        if (m_ended) return true;
        m_stream.next_in = const_cast<uint8_t*>(Data);
        m_stream.avail_in = uInt(Size);
        for (;;) {
            m_stream.next_out = m_output.get();
            m_stream.avail_out = uInt(m_outputSize);
            const int ret = inflate(&m_stream, Z_NO_FLUSH);
            const size_t produced = m_outputSize - m_stream.avail_out;
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) return false;
            if (produced && !Emit(m_output.get(), produced)) return false;
            if (ret == Z_STREAM_END) {
                m_ended = true;
                return true;
            }
            // Done with this input once the inflater neither filled its output nor has input left.
            if (m_stream.avail_out != 0 || ret == Z_BUF_ERROR) return true;
        }
    }

    bool DecodeWhole(const uint8_t* Data, size_t Size, const TZipEmit& Emit) override {
        // At once into a buffer of the announced size (a small one): a stream that decodes to more, or not at
        // all, goes the streaming way from its start, which refuses or reports it as it always did.
        if (m_plainSize > kWholeOutput) return Decode(Data, Size, Emit);
        const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> whole(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        std::unique_ptr<uint8_t[]> larger;
        uint8_t* out = m_output.get();
        if (m_plainSize > m_outputSize) {
            larger = std::make_unique_for_overwrite<uint8_t[]>(size_t(m_plainSize));
            out = larger.get();
        }
        const size_t room = std::max<size_t>(size_t(m_plainSize), m_outputSize);
        size_t produced = 0;
        if (!whole || libdeflate_deflate_decompress(whole.get(), Data, Size, out, room, &produced) !=
                          LIBDEFLATE_SUCCESS)
            return Decode(Data, Size, Emit);
        m_ended = true;
        for (size_t done = 0; done < produced;) {
            const size_t n = std::min(kOutput, produced - done);
            if (!Emit(out + done, n)) return false;
            done += n;
        }
        return true;
    }

private:
    z_stream m_stream{};
    uint64_t m_plainSize;
    size_t m_outputSize;
    std::unique_ptr<uint8_t[]> m_output;
    bool m_ended = false;
};

}  // namespace

std::unique_ptr<TZipDecoder> MakeZipInflater(uint64_t PlainSize) {
    return std::make_unique<TZipInflater>(PlainSize);
}

}  // namespace sorvel
