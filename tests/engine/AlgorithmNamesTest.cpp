/*
 * Checks the text names of the compression algorithms, compression levels and encryption
 * algorithms. Each listed name must survive a round trip through its FromText and ToText pair.
 * Unknown text must map to a fixed fallback, and the encryption list must have an exact order.
 */
#include "engine/AlgorithmNames.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(AlgorithmNamesTest, EveryNameConvertsBothWays) {
    // Each name that the engine lists has to come back unchanged, so no two enum values can share
    // a name.
    for (const std::string& name : CompressionAlgorithmNames())
        EXPECT_EQ(CompressionAlgorithmToText(CompressionAlgorithmFromText(name)), name);
    for (const std::string& name : CompressionLevelNames())
        EXPECT_EQ(CompressionLevelToText(CompressionLevelFromText(name)), name);
    for (const std::string& name : EncryptionAlgorithmNames()) {
        EXPECT_EQ(CryptoAlgorithmToText(CryptoAlgorithmFromText(name)), name);
        EXPECT_TRUE(IsCryptoAlgorithmName(name));
    }
    // Spot checks tie a few display names to specific enum values; the round trip alone cannot
    // catch two names that are swapped.
    EXPECT_EQ(CryptoAlgorithmFromText("DES Triple"), caDES_Triple);
    EXPECT_EQ(CompressionAlgorithmFromText("PPM"), caPPM);
    EXPECT_EQ(CompressionLevelFromText("Maximum"), clMax);
}

TEST(AlgorithmNamesTest, UnknownTextsFallBack) {
    // Matching is exact. A different case or a trailing space is not accepted, and the text falls
    // back to caZLIB.
    EXPECT_EQ(CompressionAlgorithmFromText("zip"), caZLIB);  // exact and case-sensitive
    EXPECT_EQ(CompressionAlgorithmFromText("BZIP "), caZLIB);
    EXPECT_EQ(CompressionLevelFromText("normal"), clNormal);
    EXPECT_EQ(CompressionLevelFromText("Minimum"), clFastest);
    EXPECT_EQ(CryptoAlgorithmFromText("None"), caRijndael_128);
    EXPECT_EQ(CryptoAlgorithmFromText(""), caRijndael_128);
    EXPECT_EQ(CryptoAlgorithmFromText("square"), caRijndael_128);
    EXPECT_FALSE(IsCryptoAlgorithmName("square"));
    EXPECT_FALSE(IsCompressionAlgorithmName("zip"));
    // clNone has no name. It maps to an empty string, and an empty string parses back as clNormal,
    // not clNone.
    EXPECT_EQ(CompressionLevelToText(clNone), "");
    for (const char* t : {"", "ZIP ", "None", "LZMA"}) EXPECT_EQ(CompressionAlgorithmFromText(t), caZLIB) << t;
    for (const char* t : {"", "Fast", "None"}) EXPECT_EQ(CompressionLevelFromText(t), clNormal) << t;
    for (const char* t : {"blowfish", "AES", "Rijndael 128"}) EXPECT_EQ(CryptoAlgorithmFromText(t), caRijndael_128) << t;
}

TEST(AlgorithmNamesTest, TheDialogsListEncryptionAlphabetically) {
    // These nine names must appear in exactly this order.
    const std::vector<std::string> expected{"Blowfish",     "DES Single", "DES Triple",  "Rijndael 128",
                                            "Rijndael 256", "Square",     "Twofish 128", "Twofish 256",
                                            "XChaCha20-Poly1305"};
    EXPECT_EQ(EncryptionAlgorithmNames(), expected);
}

}  // namespace
}  // namespace sorvel
