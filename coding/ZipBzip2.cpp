// Method 12: one bzip2 stream, through libbz2.
#include <bzlib.h>

#include <new>
#include <vector>

#include "coding/ZipMethods.h"

namespace sorvel {

namespace {

constexpr size_t kOutput = 1 << 20;

class TZipBzip2Decoder final : public TZipDecoder {
public:
    // The 1 MiB output piece is set aside once and reused by every call. A failed init throws, so
    // a constructed decoder always holds a live stream.
    TZipBzip2Decoder() : m_output(kOutput) {
        if (BZ2_bzDecompressInit(&m_stream, 0, 0) != BZ_OK) throw std::bad_alloc();
    }
    ~TZipBzip2Decoder() override { BZ2_bzDecompressEnd(&m_stream); }
    TZipBzip2Decoder(const TZipBzip2Decoder&) = delete;
    TZipBzip2Decoder& operator=(const TZipBzip2Decoder&) = delete;

    bool Decode(const uint8_t* Data, size_t Size, const TZipEmit& Emit) override {
        if (m_ended) return true;
        m_stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(Data));
        m_stream.avail_in = unsigned(Size);
        for (;;) {
            m_stream.next_out = reinterpret_cast<char*>(m_output.data());
            m_stream.avail_out = unsigned(m_output.size());
            const int ret = BZ2_bzDecompress(&m_stream);
            const size_t produced = m_output.size() - m_stream.avail_out;
            // Checked before emitting, so output from a failing call is never passed on.
            if (ret != BZ_OK && ret != BZ_STREAM_END) return false;
            if (produced && !Emit(m_output.data(), produced)) return false;
            // The end is reported only after its final output has been emitted.
            if (ret == BZ_STREAM_END) {
                m_ended = true;
                return true;
            }
            // A full output piece may leave more output pending, so the loop runs again with an
            // empty buffer. Only room left over shows the input is used up.
            if (m_stream.avail_out != 0) return true;  // all input taken, all output out
        }
    }

private:
    bz_stream m_stream{};
    std::vector<uint8_t> m_output;
    bool m_ended = false;
};

}  // namespace

std::unique_ptr<TZipDecoder> MakeZipBzip2Decoder() { return std::make_unique<TZipBzip2Decoder>(); }

}  // namespace sorvel
