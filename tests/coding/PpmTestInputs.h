// Deterministic inputs for the PPM codec tests: English-like text, structured binary, zeros and random bytes.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sorvel::testing {

using Bytes = std::vector<uint8_t>;

enum class TPpmInput { Text, Binary, Zeros, Random };

inline const char* PpmInputName(TPpmInput kind) {
    switch (kind) {
        case TPpmInput::Text: return "Text";
        case TPpmInput::Binary: return "Binary";
        case TPpmInput::Zeros: return "Zeros";
        case TPpmInput::Random: return "Random";
    }
    return "?";
}

// Sentences of common words with punctuation and line breaks, from a seeded generator.
inline Bytes PpmText(size_t size, uint32_t seed = 1) {
    static const char* const kWords[] = {
        "the", "archive", "holds", "every", "file", "in", "blocks", "of", "compressed", "data", "and", "each",
        "block", "is", "encrypted", "with", "a", "password", "before", "it", "reaches", "the", "disk", "so",
        "that", "nobody", "without", "key", "can", "read", "names", "or", "contents", "model", "predicts",
        "next", "symbol", "from", "context", "longer", "contexts", "give", "better", "guesses", "when",
        "text", "repeats", "itself", "often", "as", "this", "one", "does", "2024", "item", "volume"};
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size + 16);
    bool capital = true;
    while (s.size() < size) {
        std::string w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        if (capital) w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
        s += w;
        const uint32_t r = rng() % 16;
        capital = r < 2;
        s += r == 0 ? ".\n" : r == 1 ? ". " : r == 2 ? ", " : " ";
    }
    return Bytes(s.begin(), s.begin() + std::ptrdiff_t(size));
}

// Records of little-endian counters, small flags and float-like words, as in a program's data section.
inline Bytes PpmBinary(size_t size, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(size + 16);
    for (uint32_t i = 0; b.size() < size; ++i) {
        const uint32_t words[4] = {i * 16, 0x3F800000u + uint32_t(rng() % 4096) * 256, uint32_t(rng() % 8),
                                   0xFFFF0000u | (i & 0xFF)};
        for (uint32_t w : words)
            for (int k = 0; k < 4; ++k) b.push_back(uint8_t(w >> (8 * k)));
    }
    b.resize(size);
    return b;
}

// The low bytes of std::mt19937 with the given seed: no context predicts anything, so the model grows fastest.
inline Bytes PpmRandom(size_t size, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b) x = uint8_t(rng());
    return b;
}

inline Bytes PpmInput(TPpmInput kind, size_t size, uint32_t seed = 1) {
    switch (kind) {
        case TPpmInput::Text: return PpmText(size, seed);
        case TPpmInput::Binary: return PpmBinary(size, seed);
        case TPpmInput::Zeros: return Bytes(size, 0);
        case TPpmInput::Random: return PpmRandom(size, seed);
    }
    return {};
}

}  // namespace sorvel::testing

namespace sorvel::testing {

// The PPM parameters and block size per mode 1..9 (index 0 unused), written out here to check the codec
// independently of the dispatch table.
struct TPpmModeParams {
    int Order;
    int MemoryMB;
    size_t BlockSize;
};
inline constexpr TPpmModeParams kPpmModes[10] = {
    {0, 0, 0},           {2, 2, 0x80000},      {3, 3, 0x80000},      {4, 7, 0x80000},      {5, 16, 0x100000},
    {7, 22, 0x100000},   {8, 25, 0x100000},    {10, 40, 0x180000},   {13, 100, 0x180000},  {16, 100, 0x180000}};

// The output capacity the dispatch gives a block of InSize bytes.
inline size_t PpmCompressCapacity(size_t inSize) { return inSize + inSize / 20 + 50; }

}  // namespace sorvel::testing
