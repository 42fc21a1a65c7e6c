// Method 8: raw deflate (no zlib header), through zlib.
#include <zlib.h>

#include <new>
#include <vector>

#include "coding/ZipMethods.h"

namespace sorvel {

namespace {

constexpr size_t kOutput = 1 << 20;

class TZipInflater final : public TZipDecoder {
public:
    TZipInflater() : m_output(kOutput) {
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
            m_stream.next_out = m_output.data();
            m_stream.avail_out = uInt(m_output.size());
            const int ret = inflate(&m_stream, Z_NO_FLUSH);
            const size_t produced = m_output.size() - m_stream.avail_out;
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) return false;
            if (produced && !Emit(m_output.data(), produced)) return false;
            if (ret == Z_STREAM_END) {
                m_ended = true;
                return true;
            }
            // Done with this input once the inflater neither filled its output nor has input left.
            if (m_stream.avail_out != 0 || ret == Z_BUF_ERROR) return true;
        }
    }

private:
    z_stream m_stream{};
    std::vector<uint8_t> m_output;
    bool m_ended = false;
};

}  // namespace

std::unique_ptr<TZipDecoder> MakeZipInflater() { return std::make_unique<TZipInflater>(); }

}  // namespace sorvel
