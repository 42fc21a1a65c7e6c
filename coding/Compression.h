// Block compression dispatch: one call compresses or decompresses one whole block into one independent
// codec stream. The per-mode table (levels, block sizes, zlib header words, PPM parameters).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace sorvel {

enum TDZVCompressionAlgorithm : uint8_t { caZLIB = 0, caBZIP = 1, caPPM = 2 };
enum TDZVCompressionLevel : uint8_t { clNone = 0, clFastest = 1, clNormal = 2, clMax = 3 };

// Compresses InSize bytes into OutBuf (resized to the compressed size). True when OutBuf holds a block of
// more than 0 bytes. Never throws; on failure OutBuf is empty (and left untouched when InSize is 0).
bool CompressBuffer(uint8_t Algorithm, uint8_t Mode, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf);
// OutSize on entry: the expected uncompressed size (0: unknown); on exit the size produced (OutBuf is
// resized to it). The output never exceeds the expected size plus one growth step (the compressed size
// rounded up to 256); a block that would give more fails. True when OutSize > 0. Never throws; on
// failure OutBuf is empty and OutSize 0.
bool DecompressBuffer(uint8_t Algorithm, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf,
                      int32_t& OutSize);

// Codec state kept across the blocks coded on one thread: the results of CompressBuffer and
// DecompressBuffer, with their contracts, without a codec set-up per block; the output vector keeps its
// capacity from one block to the next. Deflate blocks of modes 1..9 go through libdeflate (faster, and
// no larger than zlib's at any level); other modes keep zlib. libbz2's memory stays for the next bzip2
// stream (about 7.6 MB once a mode 9 block was compressed). One object per thread.
class TCodecContext {
public:
    TCodecContext();
    ~TCodecContext();
    TCodecContext(const TCodecContext&) = delete;
    TCodecContext& operator=(const TCodecContext&) = delete;

    bool Compress(uint8_t Algorithm, uint8_t Mode, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf);
    bool Decompress(uint8_t Algorithm, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf,
                    int32_t& OutSize);
    // Gives the large model memory (the PPM arena, up to 100 MiB) back to the system and keeps the small
    // codec state; for a context kept from one item to the next. A model that wrote at most a few MiB
    // (a small item's) stays: clearing that part for the next item is cheaper than faulting in fresh pages.
    void ReleaseModels();

    struct TState;

private:
    std::unique_ptr<TState> m_state;
};

uint32_t CompressionBlockSize(uint8_t Mode);
TDZVCompressionLevel LevelForMode(uint8_t Mode);
uint8_t ModeForLevel(TDZVCompressionLevel Level);
uint16_t ZlibHeaderForMode(uint8_t Mode);

// PPM parameters by mode 1..9 (index 0 unused).
extern const uint8_t PpmMaxOrderByMode[10];
extern const uint8_t PpmMemoryByMode[10];

}  // namespace sorvel
