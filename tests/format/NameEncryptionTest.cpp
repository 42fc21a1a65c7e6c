#include <gtest/gtest.h>

#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "format/ItemText.h"
#include "format/NameEncryption.h"

using namespace sorvel;

TEST(NameEncryption, NameKeyIsTheSeedInNineDecimalDigits) {
    // Every stored name of every existing archive depends on this value.
    EXPECT_EQ(kNameKeySeed, 0x1C9A7E35u);
    EXPECT_EQ(NameKey(), "479886901");
}

namespace {

struct TNameVector {
    std::string Plain;
    std::string EncipheredHex;
};

std::string ToHex(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Stored names as this format writes them; shorter than one cipher block, one block, and several blocks
// with a tail.
const TNameVector kNameVectors[] = {
    {"a", "77"},
    {"secret/plan.txt", "65775070dbd7201da9250f443edc33"},
    {"Sixteen-byte.txt", "dcf81c2a7c234ab35196ef80ebe390ee"},
    {"a/longer/path/of/more/than/thirty-two/bytes.dat",
     "d5aa928c9abebedbf07aa93719a3f1a7771907ec5688ccd0e0371ca388c08bbeba18eb9c380aab319f09aea2eab3a8"},
};

}  // namespace

TEST(NameEncryption, NamesEncipherToTheStoredBytesAndBack) {
    for (const TNameVector& v : kNameVectors) {
        std::string bytes = v.Plain;
        ASSERT_TRUE(EncipherName(bytes)) << v.Plain;
        EXPECT_EQ(ToHex(bytes), v.EncipheredHex) << v.Plain;
        ASSERT_TRUE(DecipherName(bytes)) << v.Plain;
        EXPECT_EQ(bytes, v.Plain);
    }
    std::string empty;
    EXPECT_TRUE(EncipherName(empty));
    EXPECT_EQ(empty, "");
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

TEST(NameEncryption, AHiddenNameIsConvertedToTheCodePageFirstAndEncipheredSecond) {
    // "docs/Grüße.txt": ü and ß are 0x81 and 0xE1 in code page 850, then enciphered.
    TEncodedName stored = EncodeItemName("docs/Gr\xC3\xBC\xC3\x9F" "e.txt", TNameCodePage::Oem, TNameCipher::Enciphered, "");
    EXPECT_FALSE(stored.Utf8);
    EXPECT_EQ(ToHex(stored.Bytes), "727d507191e47dec24214f1e32d0");
    EXPECT_EQ(DecodeItemName(stored.Bytes, true, kFlagEncrypted, true), "docs/Gr\xC3\xBC\xC3\x9F" "e.txt");
    // The same bytes read as a plain name are not the name.
    EXPECT_NE(DecodeItemName(stored.Bytes, true, 0, false), "docs/Gr\xC3\xBC\xC3\x9F" "e.txt");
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

TEST(ItemText, PosixNamesKeepEveryByteAndDosNamesAreChangedWithAReport) {
    const std::string raw = "bad\xff" "dir\\x\t.txt";
    struct Case {
        bool Native;
        std::string Bytes;
        uint16_t Flags;
        uint16_t VersionMadeBy;  // ZIP entries; native items take the host from Host
        TNameHost Host;
        bool Oem;
        std::string Expected;
        uint8_t Changes;
    };
    const Case cases[] = {
        // Native items: a POSIX mode (or a raw name) says a POSIX system made the name.
        {true, "back\\slash.txt", 0, 0, TNameHost::Posix, true, "back\\slash.txt", kNameKept},
        {true, "back\\slash.txt", 0, 0, TNameHost::Dos, true, "back/slash.txt", kNameKept},
        {true, "tab\tnew\nline", 0, 0, TNameHost::Posix, true, "tab\tnew\nline", kNameKept},
        {true, "tab\tnew\nline", 0, 0, TNameHost::Dos, true, "tab_new_line", kNameControlsReplaced},
        {true, raw, kFlagRawName, 0, TNameHost::Dos, true, raw, kNameKept},
        // Without the flag the bytes are a code page's, as in every archive written before.
        {true, "bad\xff.txt", 0, 0, TNameHost::Posix, true, "bad\xc2\xa0.txt", kNameKept},
        {true, std::string("x\0evil", 6), 0, 0, TNameHost::Posix, true, "x", kNameCutAtZero},
        {true, std::string("a\tb\0c", 5), 0, 0, TNameHost::Dos, true, "a_b", kNameCutAtZero | kNameControlsReplaced},
        // ZIP entries: the host byte of "version made by".
        {false, raw, 0, 0x031E, TNameHost::Dos, true, raw, kNameKept},
        {false, "a\\b.txt", 0, 0x0014, TNameHost::Dos, true, "a/b.txt", kNameKept},
        {false, "a\\b.txt", kFlagUtf8Name, 0x0314, TNameHost::Dos, true, "a\\b.txt", kNameKept},
        {false, "caf\x82.txt", 0, 0x0014, TNameHost::Dos, true, "caf\xc3\xa9.txt", kNameKept},
        // Bytes that code page 1252 does not define, or a UTF-8 flag on bytes that are not UTF-8: the bytes.
        {false, "x\x81y.txt", 0, 0x0014, TNameHost::Dos, false, "x\x81y.txt", kNameKept},
        {false, "x\xe9y.txt", 0, 0x0014, TNameHost::Dos, false, "x\xc3\xa9y.txt", kNameKept},
        {false, "a\xff.txt", kFlagUtf8Name, 0x0014, TNameHost::Dos, true, "a\xff.txt", kNameKept},
        {false, "ctl\x01.txt", 0, 0x0014, TNameHost::Dos, true, "ctl_.txt", kNameControlsReplaced},
    };
    for (const Case& c : cases) {
        uint8_t changes = kNameKept;
        const std::string name = c.Native ? DecodeItemName(c.Bytes, c.Oem, c.Flags, false, c.Host, &changes)
                                          : DecodeZipItemName(c.Bytes, c.Oem, c.Flags, c.VersionMadeBy, {}, &changes);
        EXPECT_EQ(name, c.Expected) << c.Bytes;
        EXPECT_EQ(changes, c.Changes) << c.Bytes;
        EXPECT_EQ(NameChangeText(changes).empty(), changes == kNameKept);
    }
}

TEST(ItemText, NamesOfPosixFilesComeBackAsTheyWereWritten) {
    // Native: a name that is not UTF-8 is written as its bytes with the raw flag, any other as before.
    const TEncodedName rawName = EncodeItemName("bad\xff.txt", TNameCodePage::Oem, TNameCipher::Plain, "");
    EXPECT_TRUE(rawName.Raw);
    EXPECT_FALSE(rawName.Utf8);
    EXPECT_EQ(rawName.Bytes, "bad\xff.txt");
    const TEncodedName enciphered = EncodeItemName("bad\xff.txt", TNameCodePage::Oem, TNameCipher::Enciphered, "");
    EXPECT_EQ(DecodeItemName(enciphered.Bytes, true, kFlagRawName | kFlagEncrypted, true), "bad\xff.txt");
    const TEncodedName tab = EncodeItemName("caf\xc3\xa9\t\\x", TNameCodePage::Oem, TNameCipher::Plain, "");
    EXPECT_FALSE(tab.Raw);
    EXPECT_EQ(tab.Bytes, "caf\x82\t\\x");

    const uint32_t posixFile = 0100644u << 16 | kAttrArchive;
    for (const bool native : {true, false})
        for (const std::string name : {"back\\slash", "tab\there", "new\nline", "bad\xff", "c1\xc2\x9b", "c:x",
                                       "caf\xc3\xa9", "\xe6\x97\xa5", "trailing\\", "odd\\dir/in\xfe"}) {
            EXPECT_EQ(NameAsReadBack(name, native, true, posixFile), name) << native << " " << name;
        }
    // A native item without a POSIX mode (made from memory): a backslash separates when read. ZIP items
    // are always written as made on Unix.
    EXPECT_EQ(NameAsReadBack("a\\b", true, true, kAttrArchive), "a/b");
    EXPECT_EQ(NameAsReadBack("a\\b", false, true, kAttrArchive), "a\\b");
}
