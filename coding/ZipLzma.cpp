// Method 14: LZMA as ZIP stores it, a 4-byte header (the coder's version, the properties' size) and the
// LZMA properties before the raw LZMA data; through liblzma's raw decoder. The data may or may not end
// with an end marker: decoding stops at the marker or with the input.
#include <lzma.h>

#include <algorithm>
#include <cstdlib>

#include <new>
#include <vector>

#include "coding/ZipMethods.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

constexpr size_t kOutput = 1 << 20;
constexpr size_t kHeaderSize = 4;
constexpr size_t kMaxProperties = 64;

class TZipLzmaDecoder final : public TZipDecoder {
public:
    explicit TZipLzmaDecoder(uint64_t plainSize) : m_output(kOutput), m_plainSize(plainSize) {}
    ~TZipLzmaDecoder() override { lzma_end(&m_stream); }
    TZipLzmaDecoder(const TZipLzmaDecoder&) = delete;
    TZipLzmaDecoder& operator=(const TZipLzmaDecoder&) = delete;

    bool Decode(const uint8_t* Data, size_t Size, const TZipEmit& Emit) override {
        if (m_ended) return true;
        if (!m_started) {
            // The header and properties are gathered first; they may come in more than one piece.
            while (Size > 0 && !HeaderComplete()) {
                m_header.push_back(*Data++);
                --Size;
            }
            if (!HeaderComplete()) return true;
            if (!Start()) return false;
        }
        m_stream.next_in = Data;
        m_stream.avail_in = Size;
        for (;;) {
            m_stream.next_out = m_output.data();
            m_stream.avail_out = m_output.size();
            const lzma_ret ret = lzma_code(&m_stream, LZMA_RUN);
            const size_t produced = m_output.size() - m_stream.avail_out;
            if (ret != LZMA_OK && ret != LZMA_STREAM_END && ret != LZMA_BUF_ERROR) return false;
            if (produced && !Emit(m_output.data(), produced)) return false;
            if (ret == LZMA_STREAM_END) {
                m_ended = true;
                return true;
            }
            if (m_stream.avail_out != 0 || ret == LZMA_BUF_ERROR) return true;
        }
    }

private:
    bool HeaderComplete() const {
        if (m_header.size() < kHeaderSize) return false;
        return m_header.size() >= kHeaderSize + LoadLE16(m_header.data() + 2);
    }
    bool Start() {
        const size_t propertiesSize = LoadLE16(m_header.data() + 2);
        if (propertiesSize > kMaxProperties) return false;
        lzma_filter filters[2] = {};
        filters[0].id = LZMA_FILTER_LZMA1;
        filters[1].id = LZMA_VLI_UNKNOWN;
        if (lzma_properties_decode(&filters[0], nullptr, m_header.data() + kHeaderSize, propertiesSize) != LZMA_OK)
            return false;
        // A dictionary larger than the data is never used: a hostile header cannot make us set aside 4 GiB.
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        options->dict_size = uint32_t(std::min<uint64_t>(options->dict_size, std::max<uint64_t>(m_plainSize, LZMA_DICT_SIZE_MIN)));
        const lzma_ret ret = lzma_raw_decoder(&m_stream, filters);
        free(filters[0].options);
        m_started = ret == LZMA_OK;
        return m_started;
    }

    lzma_stream m_stream = LZMA_STREAM_INIT;
    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_output;
    uint64_t m_plainSize;
    bool m_started = false;
    bool m_ended = false;
};

}  // namespace

std::unique_ptr<TZipDecoder> MakeZipLzmaDecoder(uint64_t PlainSize) {
    return std::make_unique<TZipLzmaDecoder>(PlainSize);
}

}  // namespace sorvel
