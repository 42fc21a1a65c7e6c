/*
 * Checks the archive comment tag: how it is written, how its text is cut into four fields, and
 * which algorithms the field texts map to.
 */
#include "app/ArchiveTag.h"

#include <gtest/gtest.h>

#include "app/Names.h"

namespace sorvel {
namespace {

TEST(ArchiveTag, WrittenTag) {
    // The fields are product, version, compression and encryption, joined by semicolons, and
    // caZLIB is written as ZIP.
    EXPECT_EQ(MakeArchiveTag(caZLIB, caRijndael_256), "SORVEL;1.1;ZIP;Rijndael 256");
    EXPECT_EQ(MakeArchiveTag(caPPM, caSquare), "SORVEL;1.1;PPM;Square");
    EXPECT_STREQ(PasswordCheckEntryName, "7QT6H1ZN25HNZ78KX5HS30DJ4PPY9U");
}

TEST(ArchiveTag, FieldsAreCutAtTheFirstSemicolonThreeTimes) {
    struct Case {
        const char* comment;
        TArchiveTag tag;
    };
    // Text without a semicolon lands in the last field, and anything after the third semicolon
    // stays in it, as "d;e" shows.
    const Case cases[] = {
        {"SORVEL;1.1;PPM;Square", {"SORVEL", "1.1", "PPM", "Square"}},
        {"", {"", "", "", ""}},
        {"plain comment", {"", "", "", "plain comment"}},
        {"a;b", {"a", "", "", "b"}},
        {"a;b;c;d;e", {"a", "b", "c", "d;e"}},
        {";;;", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        const TArchiveTag t = ParseArchiveTag(c.comment);
        EXPECT_EQ(t.Product, c.tag.Product) << c.comment;
        EXPECT_EQ(t.Version, c.tag.Version) << c.comment;
        EXPECT_EQ(t.CompressionName, c.tag.CompressionName) << c.comment;
        EXPECT_EQ(t.EncryptionName, c.tag.EncryptionName) << c.comment;
    }
}

TEST(ArchiveTag, AlgorithmsOfATag) {
    const TArchiveTag ppm = ParseArchiveTag("SORVEL;1.1;PPM;Square");
    EXPECT_EQ(CompressionAlgorithmFromText(ppm.CompressionName), caPPM);
    EXPECT_EQ(CryptoAlgorithmFromText(ppm.EncryptionName), caSquare);
    const TArchiveTag empty = ParseArchiveTag("");
    // Empty names fall back to caZLIB and caRijndael_128.
    EXPECT_EQ(CompressionAlgorithmFromText(empty.CompressionName), caZLIB);
    EXPECT_EQ(CryptoAlgorithmFromText(empty.EncryptionName), caRijndael_128);
}

}  // namespace
}  // namespace sorvel
