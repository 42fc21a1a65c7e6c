#include <gtest/gtest.h>

#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "format/ItemText.h"
#include "format/NameEncryption.h"

using namespace sorvel;

TEST(NameEncryption, NameKeyIsNineDecimalDigits) {
    std::string key = NameKey();
    ASSERT_EQ(key.size(), 9u);
    for (char c : key) EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(key, NameKey());
}

TEST(NameEncryption, AppliesToEncryptedItemsOfNativeArchivesAndNativeItemsInZipArchives) {
    struct Case {
        bool native;
        uint16_t version;
        uint16_t flags;
        bool enciphered;
    };
    const Case cases[] = {
        {true, kNativeItemVersion, kFlagEncrypted, true},
        {true, kZipItemVersion, kFlagEncrypted, true},
        {false, kNativeItemVersion, kFlagEncrypted, true},
        {false, kZipItemVersion, kFlagEncrypted, false},
        {false, kNativeItemVersionZip64, kFlagEncrypted, false},
        {true, kNativeItemVersion, 0, false},
        {false, kNativeItemVersion, kFlagUtf8Name, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameIsEnciphered(c.native, c.version, c.flags), c.enciphered)
            << c.native << " " << c.version << " " << c.flags;
}

TEST(NameEncryption, EncipheredNameIsUnreadableAndReadsBack) {
    std::string probe = "probe";
    if (!EncipherName(probe)) {
        // Until the cipher exists, a name meant to be hidden is refused rather than written in plain text.
        EXPECT_THROW(EncodeItemName("secret/plan.txt", TNameCodePage::Oem, TNameCipher::Enciphered, ""), EDZVException);
        GTEST_SKIP() << "name cipher not available yet";
    }
    TEncodedName stored = EncodeItemName("secret/plan.txt", TNameCodePage::Oem, TNameCipher::Enciphered, "");
    EXPECT_EQ(stored.Bytes.size(), std::string("secret/plan.txt").size());
    EXPECT_EQ(stored.Bytes.find("secret"), std::string::npos);
    EXPECT_EQ(DecodeItemName(stored.Bytes, true, kFlagEncrypted, true), "secret/plan.txt");
}

TEST(ItemText, NamesUseTheCodePageOrUtf8WithBit11AndComeBackWithSlashes) {
    TEncodedName oem = EncodeItemName("caf\xC3\xA9.txt", TNameCodePage::Oem, TNameCipher::Plain, "");  // "café.txt"
    EXPECT_EQ(oem.Bytes, "caf\x82.txt");  // é is 0x82 in code page 850
    EXPECT_FALSE(oem.Utf8);
    EXPECT_EQ(DecodeItemName(oem.Bytes, true, 0, false), "caf\xC3\xA9.txt");

    TEncodedName ansi = EncodeItemName("caf\xC3\xA9.txt", TNameCodePage::Ansi, TNameCipher::Plain, "");
    EXPECT_EQ(ansi.Bytes, "caf\xE9.txt");

    std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt";  // outside both code pages
    TEncodedName utf8 = EncodeItemName(japanese, TNameCodePage::Oem, TNameCipher::Plain, "");
    EXPECT_TRUE(utf8.Utf8);
    EXPECT_EQ(utf8.Bytes, japanese);
    EXPECT_EQ(DecodeItemName(utf8.Bytes, true, kFlagUtf8Name, false), japanese);

    EXPECT_EQ(DecodeItemName(std::string("dir\\sub\\a.txt\0junk", 18), true, 0, false), "dir/sub/a.txt");
}

TEST(ItemText, CommentsAreUtf8OrTakenAsAnsiAndCutWithoutSplittingCharacters) {
    EXPECT_EQ(DecodeComment("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(DecodeComment("gr\xFC\xDF"), "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(DecodeComment(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(LimitUtf8("a\xC3\xA9", 2), "a");
    EXPECT_EQ(LimitUtf8("a\xC3\xA9", 3), "a\xC3\xA9");
}
