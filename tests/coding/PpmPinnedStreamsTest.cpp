// The PPM streams of a range of inputs at every mode, pinned by size and SHA-256 as the codec wrote them before
// its speed work: any change to the coder, the model or the arena that alters a single bit shows here, and
// the decoder must give every input back. One encoder and one decoder serve the whole table in turn, so the
// reuse of a codec across modes and sizes is covered too.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "coding/PpmTestInputs.h"
#include "coding/Sha256.h"
#include "coding/ppm/PpmCodec.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Input families for the pinned table: Make turns each into bytes, and KindName gives the text
// used in traces and in the printed rows, which must read back as valid kPins entries.
enum class TKind { Text, Binary, Random, Runs, Mixed, Pattern };

const char* KindName(TKind k) {
    switch (k) {
        case TKind::Text: return "Text";
        case TKind::Binary: return "Binary";
        case TKind::Random: return "Random";
        case TKind::Runs: return "Runs";
        case TKind::Mixed: return "Mixed";
        case TKind::Pattern: return "Pattern";
    }
    // Reached only for a value outside the six enumerators.
    return "?";
}

// Runs of one byte, from a handful of values, with lengths from 1 to a few hundred and now and then a long
// stretch of zeros.
Bytes Runs(size_t size, uint32_t seed) {
    // std::mt19937 has a sequence fixed by the standard, so a seed gives the same runs on every
    // platform, which the pinned hashes rely on.
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(size);
    while (b.size() < size) {
        const uint32_t r = rng();
        // One draw sets length and value. If r is a multiple of 97 a zero run of 5000 to 7999
        // bytes follows, e.g. r = 485 gives 5485 zeros. Otherwise a multiple of 5 allows 1 to 300
        // bytes, e.g. r = 10 gives 11, and any other r gives 1 to 12, e.g. r = 7 gives 8.
        const size_t len = r % 97 == 0 ? 5000 + r % 3000 : 1 + r % (r % 5 == 0 ? 300 : 12);
        // Bits 8 to 10 of r pick one of the eight literal bytes; indexing the array literal
        // reaches its embedded zero byte as well.
        const uint8_t v = r % 97 == 0 ? 0 : uint8_t("\x00\x01\x20\x41\xFF\x7F\x0A\x30"[(r >> 8) % 8]);
        // The last run is clipped, so the result is exactly size bytes.
        b.insert(b.end(), std::min(len, size - b.size()), v);
    }
    return b;
}

// An archive-like stream: 512-byte headers with a name, octal numbers and zero padding, each followed by
// text, records, noise or runs, so the model keeps meeting contexts it has half forgotten.
Bytes Mixed(size_t size, uint32_t seed) {
    // One item adds at most a 512-byte header and a 12199-byte part after size was last unmet,
    // well inside the extra 70000 reserved.
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(size + 70000);
    for (uint32_t item = 0; b.size() < size; ++item) {
        // Zero-initialised, so every byte the two snprintf calls leave untouched stays zero
        // padding.
        char header[512] = {};
        // The name fills the start of the header; the bound keeps it inside the 512 bytes.
        std::snprintf(header, sizeof header, "dir%u/file-%05u.dat", item % 7, item);
        // Four octal fields start at offset 100, bounded to 400 bytes so they end by offset 500.
        // The first cycles through three values, the second and fourth grow with item, and the
        // third is random.
        std::snprintf(header + 100, 400, "%07o %07o %011o %011o", 0644 + item % 3, 1000 + item,
                      uint32_t(rng() % 100000), 1700000000u + item * 37);
        b.insert(b.end(), header, header + 512);
        // Each part is 200 to 12199 bytes long, and the noise part a quarter of that.
        const size_t len = 200 + rng() % 12000;
        // Each part gets its own seed from the outer generator, so parts differ while the whole
        // stream still follows from seed.
        const uint32_t s = rng();
        Bytes part;
        // Parts cycle through text, binary, noise and runs by item number.
        switch (item % 4) {
            case 0: part = PpmText(len, s); break;
            case 1: part = PpmBinary(len, s); break;
            case 2: part = PpmRandom(len / 4, s); break;
            default: part = Runs(len, s); break;
        }
        b.insert(b.end(), part.begin(), part.end());
    }
    // Trims the last item's overshoot so the stream is exactly size bytes.
    b.resize(size);
    return b;
}

// Takes no seed, so every call of a given size gives the same bytes; 33 bytes give the pattern
// once and then its first byte again.
Bytes Pattern(size_t size) {
    // The 32-byte pattern of the known answers, repeated and cut.
    static const uint8_t kPattern[32] = {0x30, 0x44, 0xED, 0x6E, 0x45, 0xA4, 0x96, 0xF5, 0xF6, 0x35, 0xA2,
                                         0xEB, 0x3D, 0x1A, 0x5D, 0xD6, 0xCB, 0x1D, 0x09, 0x82, 0x2D, 0xBD,
                                         0xF5, 0x60, 0xC2, 0xB8, 0x58, 0xA1, 0x91, 0xF9, 0x81, 0xB1};
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = kPattern[i % 32];
    return b;
}

// The seed reaches every kind except Pattern.
Bytes Make(TKind kind, size_t size, uint32_t seed) {
    switch (kind) {
        case TKind::Text: return PpmText(size, seed);
        case TKind::Binary: return PpmBinary(size, seed);
        case TKind::Random: return PpmRandom(size, seed);
        case TKind::Runs: return Runs(size, seed);
        case TKind::Mixed: return Mixed(size, seed);
        case TKind::Pattern: return Pattern(size);
    }
    // Only for a value outside the enumerators.
    return {};
}

// One pinned row: the input is Make(Kind, Size, Mode * 7 + 3) compressed at Mode, and StreamSize
// and Sha256 describe the expected stream.
struct TPin {
    int Mode;
    TKind Kind;
    size_t Size;
    int32_t StreamSize;
    const char* Sha256;
};

// Noise of 160 KiB fills the 2 MiB arena of mode 1 (the model restarts); the rest are slices of a block.
const TPin kPins[] = {
    {1, TKind::Text, 98304, 19809, "c29ad485b37e5b3315aa01458be84da9a785c5209c5d06cacbea05c3400a1d12"},
    {1, TKind::Binary, 98304, 36511, "542033c0b25a1aaaad549ab2313f47661f4006b908a4357cfee26dc5eff7da0f"},
    {1, TKind::Random, 163840, 167583, "1a9b3e0ba5d099241b8d157cb82896173c529d17a7867d17dfeefae3ae69f4fa"},
    {1, TKind::Runs, 131072, 1595, "b119b19a305a58a43af7e76d4d40cbbf011364ef5cf79c4b82c9ee02f5fedce7"},
    {1, TKind::Mixed, 196608, 46066, "80cd80dfdade2df267e913cb5b6ab3fec8fd7b44327090ec61a2de9b2e604418"},
    {1, TKind::Pattern, 33, 42, "4536f01b2f82af0c94eed366a53898b23d31f4b443d7fffe61b63ec671c03c36"},
    {2, TKind::Text, 98304, 15442, "ab6972d827ea2f5bc5a5b30766389e4fc07866bcdcbe9cf2ff0a63420a19a6ea"},
    {2, TKind::Binary, 98304, 32601, "e0244ae5a8440aeabd5cf277b544cff51dcce796a5aa9ccd9c68b5230c8e86a3"},
    {2, TKind::Random, 163840, 167947, "02091383f50a3c4bb96323d23db8e17623e72efde951b284aa4359793a45a29e"},
    {2, TKind::Runs, 131072, 1460, "5d317df3f0d11a17d5a3fddb9ece85354596331e0ec404f63b377414ce3ac475"},
    {2, TKind::Mixed, 196608, 40987, "a5391b38f995285de42420b1722acac9161c884552179e0c2456ce114300af32"},
    {2, TKind::Pattern, 33, 42, "13e9ba1b059d5d01db21058388b941cc1d036a8e328c74ed9f4ab5d1e2ca2b30"},
    {3, TKind::Text, 98304, 15580, "f7bf0ecbb3fa55e49e1e3c5560ddfb4c34832f1c7fbef76a0d581fff26f784d3"},
    {3, TKind::Binary, 98304, 28403, "ff17d887c4c737a152c66c21061d5eebdcbf4d92433ac6c33e51f051cd8f1fb5"},
    {3, TKind::Random, 163840, 168609, "87fdf0b04fd6426576237e19e41f43f0150f98f94085a8d3f4c0c4ef29817883"},
    {3, TKind::Runs, 131072, 1469, "2675d7ab581d4bf7a28fa8c754a9da224ed74ea5716884cd57e66dc29496d90c"},
    {3, TKind::Mixed, 196608, 42331, "af8b21dd7a3378ae7fd50624fcf845485282ef986a13c73efd8e92e91a433769"},
    {3, TKind::Pattern, 33, 42, "d9eefeb26c1afee034313ddd4da1c86274a2a067c34bc61f54cc356a2f4b123d"},
    {4, TKind::Text, 98304, 15601, "d6a439064cd1fc337cc76dfded182d02bdbebd7c8bd054220b46f1a7cb8700c6"},
    {4, TKind::Binary, 98304, 27730, "6f7d26ae534f955b811ee327ebc8ae141bf7aceb472debc6b901cf007561b879"},
    {4, TKind::Random, 163840, 168676, "4d0d77c807386a6f6bdce0cfe9867e9ab39f190fc954e3ce615e2b287e080d4d"},
    {4, TKind::Runs, 131072, 1300, "379d04956f274051d0ba98cf2d29cbeec81afaf67c183f34e03074308c2769af"},
    {4, TKind::Mixed, 196608, 36098, "376bfbe3679258a784d67c8d18db32a21407a05ae50a75f635704f4d4cb6d133"},
    {4, TKind::Pattern, 33, 42, "cfdc3bb9c9dccd3542fd99a5b798c06aea65dcae60dd8869c07c78ece5551368"},
    {5, TKind::Text, 98304, 16065, "5eb570e098f2641d2092e4ceaa654c291abb6e6d1461d918d3178261f22a28d6"},
    {5, TKind::Binary, 98304, 27753, "3a59ceabf203bcfc2a507a5171f4af0be35f22f142a3cc7bcfcc0437e03592bf"},
    {5, TKind::Random, 163840, 168622, "a20ef0bc0d63a3fe9338c2b3b59acf387b203ee87014f4ed30e03c38d701f528"},
    {5, TKind::Runs, 131072, 1554, "0dd7750f02b2f96e43c4a7bdd23e0741e52d696bc3da5ae1034616ca43d7d1fc"},
    {5, TKind::Mixed, 196608, 39356, "3f4f9feadcf05d8302ed745116ead5d68d860cc78e6a5fb4b98ff28d052ce091"},
    {5, TKind::Pattern, 33, 42, "0f84aedb280d5664010e00630fe3da02d2579d7bfa09725dc1f86e79bb4d42fd"},
    {6, TKind::Text, 98304, 16241, "560d2346adf67be9d5fd5f3eef02b858d563af973fa900cdd51325b160ad7551"},
    {6, TKind::Binary, 98304, 27740, "6f156b90b4abefc813ed7bde35b37420133c61ac11e3f4deb56bc19a02fbfb3e"},
    {6, TKind::Random, 163840, 168640, "fb93e4b73cbb5d46253a3274c65c97c0eb0fafc5580894412c684833f8438adc"},
    {6, TKind::Runs, 131072, 1416, "7b95a3ca4b30f43027749d8e786457c1899d2d72bbbeb6abbb518da3aedefa55"},
    {6, TKind::Mixed, 196608, 37689, "ff23e69d5aaa0e7d83ea67bdcec670a39bf2db5101e532719882731a8fe259b2"},
    {6, TKind::Pattern, 33, 42, "f2ac8217c53b4458375a0ab778afd33ca931d794efb78a855352a55bf0eadec7"},
    {7, TKind::Text, 98304, 16367, "bc0b30f3bea4f0a61040d092404a61fd054e1b9f0871cc3b5cdd6a5922a42cda"},
    {7, TKind::Binary, 98304, 27541, "c65743b1e3ccd39f7140b310144822fc7161a263168b1a5a6c5cfec249cf50cc"},
    {7, TKind::Random, 163840, 168623, "70312968f4cda4ba246608b662535e58ee60ee7f33cc1811c1977bfae85e3192"},
    {7, TKind::Runs, 131072, 2051, "2d7200b8b62d9151f4770f99b8b98bf10e0fbb311a4394cef4454bfd6412b44c"},
    {7, TKind::Mixed, 196608, 35341, "3a6978c099d4beaad6d84377cb1e18bcc5b84eba11e008c5db142d534da9c8de"},
    {7, TKind::Pattern, 33, 42, "95607b95ea8513f2fcae3c660810a3905e35f878b1f9690a7e000deb3bf3f9bf"},
    {8, TKind::Text, 98304, 16496, "7535b3f342e0e98bbaf2a103224368e91d63eef8b4b37d5c2e1a39101b88d21a"},
    {8, TKind::Binary, 98304, 27546, "4fee577773ecb5dd13959eae984104d744582c7cc1386bc885f1cbf51d181391"},
    {8, TKind::Random, 163840, 168612, "bed8882163d242e36f29b93453186c7b5a581c77f44333392467738fdcf366d1"},
    {8, TKind::Runs, 131072, 1799, "a0ed9d1274c194d04995346d958adf4233d9d7b49fae5909efb6fdb8052c4d26"},
    {8, TKind::Mixed, 196608, 40469, "0721dd16f031ed0d586cd2fc37ce7d8d1e86c7592d0f461160a91dbf662426f8"},
    {8, TKind::Pattern, 33, 42, "52336aff15f3bf974e8fc09ee56a5c4c849ee091fc1f7ad2ec7ddaa26586184d"},
    {9, TKind::Text, 98304, 16608, "43be4019522f3e180957a190ec88185808e1f027309c1ce062b3c5621f088b3a"},
    {9, TKind::Binary, 98304, 27440, "faea1349f05f1bf27830e52372d5da23e0b258570d8211c648a314336298020e"},
    {9, TKind::Random, 163840, 168666, "36b90384b0b3588243162088d180a1ba2968d58c67f9e96ef839815c29d6240e"},
    {9, TKind::Runs, 131072, 1491, "54dc7e4c9e5f0c22f598071553d5827df06906d84d402d586814054039c90f16"},
    {9, TKind::Mixed, 196608, 40090, "c7199be7729b42d4a39786f53e0e2d03a5cfb9fe74208086ea862054f966715c"},
    {9, TKind::Pattern, 33, 42, "7048ce380f32d2a473baa92b3cad1d8a2c1d47df0240c71e0957ecafe45b589f"},
};

}  // namespace

// Encoder and decoder are created once and serve all 54 rows in table order, so each row also
// checks that nothing from an earlier mode or size leaks into the next stream.
TEST(PpmPinnedStreams, EveryModeAndInputGivesThePinnedStreamAndComesBack) {
    TPpmCodec encoder;
    TPpmCodec decoder;
    int checked = 0;
    std::string actual;
    for (const TPin& pin : kPins) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(pin.Mode) + " " + KindName(pin.Kind));
        // The seed depends only on the mode, 10 for mode 1 and 66 for mode 9, so all kinds at one
        // mode share it.
        const Bytes input = Make(pin.Kind, pin.Size, uint32_t(pin.Mode) * 7 + 3);
        const TPpmModeParams& mode = kPpmModes[pin.Mode];
        // The buffer is sized by the codec's own capacity bound for this input.
        Bytes stream(PpmCompressCapacity(input.size()));
        const int32_t n = encoder.Compress(input.data(), int32_t(input.size()), stream.data(),
                                           int32_t(stream.size()), mode.MemoryMB, mode.Order);
        // A stream no longer than the 4-byte header means compression failed, and ASSERT ends the
        // test there.
        ASSERT_GT(n, 4);
        stream.resize(size_t(n));
        const std::string sha = sorvel::test::Sha256Hex(stream);
        // EXPECT rather than ASSERT, so every mismatching row is reported and still lands in the
        // printed table.
        EXPECT_EQ(n, pin.StreamSize);
        EXPECT_EQ(sha, pin.Sha256);
        // Only this row must restart the model; no other row has a restart check of its own.
        if (pin.Mode == 1 && pin.Kind == TKind::Random) {
            EXPECT_GT(encoder.Restarts(), 0u);
        }
        // Builds the row as it should stand in kPins, from the actual size and hash, for the dump
        // on failure.
        actual += "{" + std::to_string(pin.Mode) + ", TKind::" + KindName(pin.Kind) + ", " +
                  std::to_string(pin.Size) + ", " + std::to_string(n) + ", \"" + sha + "\"},\n";

        // Exactly the input size, so the decoder gets no spare capacity.
        Bytes output(input.size());
        ASSERT_EQ(decoder.Decompress(stream.data(), n, output.data(), int32_t(output.size())),
                  int32_t(input.size()));
        EXPECT_TRUE(output == input);
        // Both codecs have handled the same streams in the same order, so their restart counts
        // must match at every row.
        EXPECT_EQ(decoder.Restarts(), encoder.Restarts());
        ++checked;
    }
    // 9 modes times 6 kinds; a table with rows added or removed fails here.
    EXPECT_EQ(checked, 9 * 6);
    // On a mismatch, the table as this code writes it (for a deliberate format change only).
    if (::testing::Test::HasFailure()) std::fputs(actual.c_str(), stdout);
}
