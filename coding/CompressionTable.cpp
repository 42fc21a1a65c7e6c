// The per-mode constants: level, block size, zlib header word and the PPM parameters.
#include "coding/Compression.h"

namespace sorvel {

// Mode 8 and 9 both cap the PPM model at 100 MiB.
const uint8_t PpmMaxOrderByMode[10] = {0, 2, 3, 4, 5, 7, 8, 10, 13, 16};
const uint8_t PpmMemoryByMode[10] = {0, 2, 3, 7, 16, 22, 25, 40, 100, 100};

uint32_t CompressionBlockSize(uint8_t Mode) {
    if (Mode >= 1 && Mode <= 3) return 0x80000;
    if (Mode >= 7 && Mode <= 9) return 0x180000;
    return 0x100000;
}

TDZVCompressionLevel LevelForMode(uint8_t Mode) {
    if (Mode >= 1 && Mode <= 3) return clFastest;
    if (Mode >= 4 && Mode <= 6) return clNormal;
    if (Mode >= 7 && Mode <= 9) return clMax;
    return clNone;
}

uint8_t ModeForLevel(TDZVCompressionLevel Level) {
    switch (Level) {
        case clFastest: return 1;
        case clNormal: return 6;
        case clMax: return 9;
        default: return 0;
    }
}

// The header deflate writes for the level: 0x78, then the level flag (level - 1) >> 1 capped at 3, with
// level 0 counting as 3. Stored little-endian, so the word's low byte is 0x78.
uint16_t ZlibHeaderForMode(uint8_t Mode) {
    switch (Mode) {
        case 1: case 2: return 0x0178;
        case 3: case 4: return 0x5E78;
        case 5: case 6: return 0x9C78;
        case 0: case 7: case 8: case 9: return 0xDA78;
        default: return 0;
    }
}

}  // namespace sorvel
