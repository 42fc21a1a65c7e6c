/*
 * Checks the tables that turn compression algorithm, compression level and encryption algorithm
 * names into enum values and back. It also checks the fallback each parser gives for text it does
 * not know. Matching is exact, so a different case or a trailing blank falls back.
 */
#include "app/Names.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(Names, EveryNameConvertsBothWays) {
    // Each name must survive a parse and a print unchanged, which also means no two names share a
    // value.
    for (const auto& n : CompressionAlgorithmNames()) EXPECT_EQ(CompressionAlgorithmToText(CompressionAlgorithmFromText(n)), n);
    for (const auto& n : CompressionLevelNames()) EXPECT_EQ(CompressionLevelToText(CompressionLevelFromText(n)), n);
    for (const auto& n : EncryptionAlgorithmNames()) EXPECT_EQ(CryptoAlgorithmToText(CryptoAlgorithmFromText(n)), n);
    EXPECT_EQ(EncryptionAlgorithmNames().size(), 8u);
}

TEST(Names, TableValues) {
    EXPECT_EQ(CompressionAlgorithmFromText("BZIP"), caBZIP);
    EXPECT_EQ(CompressionAlgorithmFromText("PPM"), caPPM);
    // The displayed names differ from the enum names: "Minimum" is clFastest.
    EXPECT_EQ(CompressionLevelFromText("Minimum"), clFastest);
    EXPECT_EQ(CompressionLevelFromText("Maximum"), clMax);
    EXPECT_EQ(CryptoAlgorithmFromText("Square"), caSquare);
    EXPECT_EQ(CryptoAlgorithmFromText("DES Triple"), caDES_Triple);
    EXPECT_EQ(CryptoAlgorithmToText(caTwofish_256), "Twofish 256");
    // clNone has no name and prints as empty text.
    EXPECT_EQ(CompressionLevelToText(clNone), "");
}

TEST(Names, TextsOutsideTheTablesFallBack) {
    // Unknown algorithms fall back to caZLIB, levels to clNormal and ciphers to caRijndael_128;
    // "None" is unknown to all three.
    for (const char* t : {"", "zip", "ZIP ", "None", "LZMA"}) EXPECT_EQ(CompressionAlgorithmFromText(t), caZLIB) << t;
    for (const char* t : {"", "normal", "Fast", "None"}) EXPECT_EQ(CompressionLevelFromText(t), clNormal) << t;
    for (const char* t : {"", "None", "Rijndael 128", "blowfish", "AES"})
        EXPECT_EQ(CryptoAlgorithmFromText(t), caRijndael_128) << t;
}

}  // namespace
}  // namespace sorvel
