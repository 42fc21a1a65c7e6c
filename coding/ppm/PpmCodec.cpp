/*
 * Runs the PPM model and range coder over one block. Compress writes the header word, then codes
 * each input byte and finally kEndSymbol in the current context, escaping to parent contexts until
 * the symbol is coded. When EscapeToParent has no context left, the coder is flushed and the
 * stream is complete. Decode runs the same loop and hands each symbol to a sink that fills a fixed
 * buffer or grows a vector. Model faults, a full output and allocation failure all end in a return
 * of 0.
 */
#include "coding/ppm/PpmCodec.h"

#include <algorithm>
#include <new>

#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

constexpr int32_t kHeaderSize = 4;
constexpr int kMaxMemoryMB = 256;
constexpr size_t kFirstGrowth = 64 * 1024;

}  // namespace

int32_t TPpmCodec::Compress(const uint8_t* In, int32_t InSize, uint8_t* Out, int32_t OutCapacity, int MemoryMB,
                            int Order) {
    if ((!In && InSize != 0) || InSize < 0 || !Out || OutCapacity < kHeaderSize) return 0;
    if (Order < ppm::kMinOrder || Order > ppm::kMaxOrder || MemoryMB < 1 || MemoryMB > kMaxMemoryMB) return 0;
    try {
        StoreLE32(Out, PpmHeaderWord(Order, MemoryMB));
        if (!m_model.Begin(Order, uint32_t(MemoryMB) << 20)) return 0;
        ppm::TPpmRangeEncoder rc(Out + kHeaderSize, size_t(OutCapacity - kHeaderSize));
        for (int32_t i = 0;; ++i) {
            // One symbol past the input, kEndSymbol, lets the decoder find the end without a
            // stored length.
            const int c = i < InSize ? In[i] : ppm::kEndSymbol;
            m_model.EncodeFirst(rc, c);
            while (m_model.Escaped()) {
                rc.Normalise();
                if (!m_model.EscapeToParent()) {
                    rc.Flush();
                    return int32_t(rc.Written()) + kHeaderSize;
                }
                m_model.EncodeMasked(rc, c);
            }
            m_model.Update();
            rc.Normalise();
        }
    } catch (const ppm::TPpmOutputFull&) {
    } catch (const ppm::TPpmFault&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

template <typename TSink>
int32_t TPpmCodec::Decode(const uint8_t* In, int32_t InSize, TSink& sink) {
    if (!In || InSize < kHeaderSize) return 0;
    const uint32_t header = LoadLE32(In);
    if ((header >> 12) != kPpmVariant) return 0;
    // Reverses PpmHeaderWord: header 0x6075 gives order 6 and 8 MiB.
    const int order = int(header & 0x0F) + 1;
    const int memoryMB = int((header >> 4) & 0xFF) + 1;
    // The memory field cannot leave 1..256, and Begin rejects an order above the maximum.
    if (order < ppm::kMinOrder) return 0;
    try {
        if (!m_model.Begin(order, uint32_t(memoryMB) << 20)) return 0;
        ppm::TPpmRangeDecoder rc(In + kHeaderSize, size_t(InSize - kHeaderSize));
        int32_t produced = 0;
        for (;;) {
            m_model.DecodeFirst(rc);
            while (m_model.Escaped()) {
                rc.Normalise();
                // An escape with no context left is where the encoder flushed, so produced is the
                // full length.
                if (!m_model.EscapeToParent()) return produced;
                m_model.DecodeMasked(rc);
            }
            // A sink refusing a byte past its capacity fails the whole call instead of truncating.
            if (!sink.Put(produced, m_model.HitSymbol())) return 0;
            ++produced;
            m_model.Update();
            rc.Normalise();
        }
    } catch (const ppm::TPpmFault&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

int32_t TPpmCodec::Decompress(const uint8_t* In, int32_t InSize, uint8_t* Out, int32_t OutCapacity) {
    if ((!Out && OutCapacity != 0) || OutCapacity < 0) return 0;
    struct TFixedSink {
        uint8_t* Out;
        int32_t Capacity;
        bool Put(int32_t at, uint8_t b) {
            if (at >= Capacity) return false;
            Out[at] = b;
            return true;
        }
    } sink{Out, OutCapacity};
    return Decode(In, InSize, sink);
}

int32_t TPpmCodec::Decompress(const uint8_t* In, int32_t InSize, std::vector<uint8_t>& Out, int32_t OutCapacity) {
    Out.clear();
    if (OutCapacity < 0) return 0;
    // Grows with the output instead of committing the whole capacity up front: a damaged block that claims
    // a huge size costs only what it really decodes.
    struct TGrowingSink {
        std::vector<uint8_t>& Out;
        int32_t Capacity;
        bool Put(int32_t at, uint8_t b) {
            if (at >= Capacity) return false;
            // Grows only when writing at the end, doubling from 64 KiB and capped at Capacity: 64
            // KiB, then 128 KiB, then 256 KiB.
            if (size_t(at) == Out.size())
                Out.resize(std::min(size_t(Capacity), std::max(Out.size() * 2, kFirstGrowth)));
            Out[size_t(at)] = b;
            return true;
        }
    } sink{Out, OutCapacity};
    const int32_t n = Decode(In, InSize, sink);
    // Cuts the vector to the decoded length; on failure n is 0 and the vector ends empty.
    Out.resize(size_t(n));
    return n;
}

// Builds a fresh codec per call, so no arena is kept between calls.
int32_t PpmCompress(const void* In, int32_t InSize, void* Out, int32_t OutCapacity, int MemoryMB, int Order) {
    TPpmCodec codec;
    return codec.Compress(static_cast<const uint8_t*>(In), InSize, static_cast<uint8_t*>(Out), OutCapacity,
                          MemoryMB, Order);
}

int32_t PpmDecompress(const void* In, int32_t InSize, void* Out, int32_t OutCapacity) {
    TPpmCodec codec;
    return codec.Decompress(static_cast<const uint8_t*>(In), InSize, static_cast<uint8_t*>(Out), OutCapacity);
}

}  // namespace sorvel
