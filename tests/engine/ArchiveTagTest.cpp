/*
 * Builds, parses, applies and vets the tag that an archive comment carries: a product, a version,
 * a compression name and an encryption name joined by semicolons. ParseArchiveTag's fields feed
 * both ApplyArchiveTag, which sets the engine's algorithms, and TagWriteRefusal, which decides
 * whether this version may change the archive.
 */
#include "engine/ArchiveTag.h"

#include <gtest/gtest.h>

#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"

namespace sorvel {
namespace {

TEST(ArchiveTagTest, MakesTheTagFromTheNames) {
    // The tag is "SORVEL;1.1;" followed by the compression name and then the encryption name.
    EXPECT_EQ(MakeArchiveTag(caZLIB, caRijndael_256), "SORVEL;1.1;ZIP;Rijndael 256");
    EXPECT_EQ(MakeArchiveTag(caPPM, caSquare), "SORVEL;1.1;PPM;Square");
    // Archives made by either program hold an item of this name; it is part of the format.
    EXPECT_STREQ(PasswordCheckEntryName, "7QT6H1ZN25HNZ78KX5HS30DJ4PPY9U");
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
    // Applying a tag changes only the two algorithms. An empty or unknown name falls back to
    // caZLIB or caRijndael_128.
    EXPECT_EQ(engine.CompressionMode(), 9);  // the tag records no level
    ApplyArchiveTag(engine, ParseArchiveTag(""));
    EXPECT_EQ(engine.CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(engine.CryptoAlgorithm(), caRijndael_128);
}

TEST(ArchiveTagTest, OnlyATagThisVersionCanHonourAllowsChanges) {
    const struct {
        const char* Comment;
        const char* Refusal;  // a part of the reason, "" when changes are allowed
    } cases[] = {
        {"SORVEL;1.1;PPM;Square", ""},
        {"SORVEL;1.0;ZIP;Blowfish", ""},
        {"SORVEL;0.9;BZIP;DES Triple", ""},
        {"photos of 2024", ""},
        {"", ""},
        {"SORVEL;1.3;ZIP;Blowfish", "later version"},
        {"SORVEL;2.0;ZIP;Blowfish", "later version"},
        {"SORVEL;1.10;ZIP;Blowfish", "later version"},
        {"SORVEL;beta;ZIP;Blowfish", "later version"},
        {"SORVEL;;ZIP;Blowfish", "later version"},
        {"SORVEL;1.1;LZMA;Blowfish", "unknown compression algorithm \"LZMA\""},
        {"SORVEL;1.1;ZIP;Serpent", "unknown encryption algorithm \"Serpent\""},
        {"SORVEL;1.1;ZIP;None", "unknown encryption algorithm \"None\""},
    };
    for (const auto& c : cases) {
        const TArchiveTag tag = ParseArchiveTag(c.Comment);
        const std::string refusal = TagWriteRefusal(tag);
        if (*c.Refusal == 0) {
            EXPECT_EQ(refusal, "") << c.Comment;
        } else {
            EXPECT_NE(refusal.find(c.Refusal), std::string::npos) << c.Comment << ": " << refusal;
            // Every refusal text states that the archive can still be read.
            EXPECT_NE(refusal.find("can be read"), std::string::npos) << refusal;
        }
    }
    EXPECT_TRUE(IsArchiveTag(ParseArchiveTag(MakeArchiveTag(caBZIP, caDES_Single))));
    // IsArchiveTag requires the product to be exactly "SORVEL", so any longer product name fails.
    EXPECT_FALSE(IsArchiveTag(ParseArchiveTag("SORVELX;1.1;ZIP;Blowfish")));
}

}  // namespace
}  // namespace sorvel
