#include "engine/ArchiveTag.h"

#include <gtest/gtest.h>

#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"

namespace sorvel {
namespace {

TEST(ArchiveTagTest, MakesTheTagFromTheNames) {
    EXPECT_EQ(MakeArchiveTag(caZLIB, caRijndael_256), "SORVEL;1.1;ZIP;Rijndael 256");
    EXPECT_EQ(MakeArchiveTag(caPPM, caSquare), "SORVEL;1.1;PPM;Square");
    // Archives made by either program hold an item of this name; it is part of the format.
    EXPECT_STREQ(PasswordCheckEntryName, "7QX2M9KD40LPW83ZR5TN61VB2HJC8F");
}

TEST(ArchiveTagTest, CutsThreeFieldsAndKeepsTheRest) {
    struct TCase {
        const char* Comment;
        const char* Product;
        const char* Version;
        const char* Compression;
        const char* Encryption;
    };
    const TCase cases[] = {
        {"SORVEL;1.1;PPM;Square", "SORVEL", "1.1", "PPM", "Square"},
        {"", "", "", "", ""},
        {"no separators here", "", "", "", "no separators here"},
        {"A;B", "A", "", "", "B"},
        {"A;B;C;D;E", "A", "B", "C", "D;E"},
        {";;;", "", "", "", ""},
    };
    for (const TCase& c : cases) {
        const TArchiveTag tag = ParseArchiveTag(c.Comment);
        EXPECT_EQ(tag.Product, c.Product) << c.Comment;
        EXPECT_EQ(tag.Version, c.Version) << c.Comment;
        EXPECT_EQ(tag.CompressionName, c.Compression) << c.Comment;
        EXPECT_EQ(tag.EncryptionName, c.Encryption) << c.Comment;
    }
}

TEST(ArchiveTagTest, ApplyingATagSetsTheAlgorithmsWithTheirFallbacks) {
    TDidoZovuvora engine;
    engine.SetCompressionMode(9);
    ApplyArchiveTag(engine, ParseArchiveTag("SORVEL;1.1;PPM;Square"));
    EXPECT_EQ(engine.CompressionAlgorithm(), caPPM);
    EXPECT_EQ(engine.CryptoAlgorithm(), caSquare);
    EXPECT_EQ(engine.CompressionMode(), 9);  // the tag records no level
    ApplyArchiveTag(engine, ParseArchiveTag(""));
    EXPECT_EQ(engine.CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(engine.CryptoAlgorithm(), caRijndael_128);
}

}  // namespace
}  // namespace sorvel
