// Names of ZIP entries made by other tools: by host, bit 11 and the Unicode Path field; and the stored
// central record an untouched entry is written back with.
#include <gtest/gtest.h>

#include <cstring>

#include "coding/Crc32.h"
#include "format/ItemText.h"
#include "format/StoredCentralRecord.h"

namespace sorvel {
namespace {

constexpr uint16_t kUnix = 3 << 8 | 30;
constexpr uint16_t kDos = 0 << 8 | 20;
constexpr uint16_t kNtfs = 10 << 8 | 20;
constexpr uint16_t kMac = 19 << 8 | 20;

// An Info-ZIP Unicode Path field (header and data) for headerName; crcDelta spoils its CRC.
std::string UnicodePath(const std::string& headerName, const std::string& name, int crcDelta = 0) {
    const uint32_t crc = ~CalcCRC32(0xFFFFFFFFu, headerName.data(), int64_t(headerName.size())) + uint32_t(crcDelta);
    const size_t size = 5 + name.size();
    std::string field = {'\x75', '\x70', char(size), char(size >> 8), '\x01',
                         char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24)};
    return field + name;
}

TEST(ZipNamesTest, EachHostIsReadInItsOwnEncoding) {
    const std::string cafe = "caf\xC3\xA9.txt";
    const std::string timeField("\x55\x54\x05\x00\x01\x01\x02\x03\x04", 9);
    struct TCase {
        const char* What;
        std::string Stored;
        uint16_t Flags;
        uint16_t MadeBy;
        std::string Extra;
        std::string Expected;
    };
    const TCase cases[] = {
        {"Unix, UTF-8 without bit 11", cafe, 0, kUnix, timeField, cafe},
        {"macOS, UTF-8 without bit 11", cafe, 0, kMac, "", cafe},
        {"Unix, bytes that are not UTF-8 stay as they are", "caf\xE9.txt", 0, kUnix, "", "caf\xE9.txt"},
        {"bit 11", cafe, 0x0800, kDos, "", cafe},
        {"DOS, code page 850", "caf\x82.txt", 0, kDos, "", cafe},
        {"NTFS, code page 850", "caf\x82.txt", 0, kNtfs, "", cafe},
        {"Unicode Path field for its header name", "cafe.txt", 0, kUnix, UnicodePath("cafe.txt", cafe), cafe},
        {"Unicode Path field after another field", "cafe.txt", 0, kDos, timeField + UnicodePath("cafe.txt", cafe),
         cafe},
        {"Unicode Path field made for another name", "cafe.txt", 0, kUnix, UnicodePath("cafe.txt", cafe, 1),
         "cafe.txt"},
        // A Unix name keeps every byte; on DOS "\\" separates and a control character cannot be (it is
        // replaced, and the change reported).
        {"Unix, backslashes and control characters", "dir\\a\x01.txt", 0, kUnix, "", "dir\\a\x01.txt"},
        {"DOS, backslashes and control characters", "dir\\a\x01.txt", 0, kDos, "", "dir/a_.txt"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecodeZipItemName(c.Stored, true, c.Flags, c.MadeBy, std::vector<uint8_t>(c.Extra.begin(), c.Extra.end())),
                  c.Expected)
            << c.What;
}

TEST(ZipNamesTest, NamesAreWrittenAsUtf8WithBit11BeyondAscii) {
    EXPECT_EQ(EncodeZipItemName("plain/a.txt").Bytes, "plain/a.txt");
    EXPECT_FALSE(EncodeZipItemName("plain/a.txt").Utf8);
    EXPECT_EQ(EncodeZipItemName("caf\xC3\xA9.txt").Bytes, "caf\xC3\xA9.txt");
    EXPECT_TRUE(EncodeZipItemName("caf\xC3\xA9.txt").Utf8);
    EXPECT_FALSE(EncodeZipItemName("caf\xE9.txt").Utf8);  // raw bytes are not claimed to be UTF-8
}

// A record of 46 fixed bytes, the name and an extra field, read into an item as the loader does.
struct TRecordFixture {
    TDirItem Item;
    std::vector<uint8_t> Fixed;
    std::string Name = "a.txt";
    std::vector<uint8_t> Extra;

    explicit TRecordFixture(bool zip64) {
        Item.Signature = kZipCentralSignature;
        Item.VersionMadeBy = kUnix;
        Item.VersionNeeded = 20;
        Item.Method = 8;
        Item.CompressedSize = 10;
        Item.UncompressedSize = 20;
        Item.FileNameLength = uint16_t(Name.size());
        Extra = {0x55, 0x54, 5, 0, 1, 9, 9, 9, 9};
        if (zip64) {
            Item.LocalHeaderOffset = 0xFFFFFFFFu;
            const std::vector<uint8_t> field = {1, 0, 8, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0};
            Extra.insert(Extra.end(), field.begin(), field.end());
            Item.Zip64LocalHeaderOffset = 0x1234;
            Item.HasZip64 = true;
        } else {
            Item.LocalHeaderOffset = 0x1234;
        }
        Item.ExtraFieldLength = uint16_t(Extra.size());
        Item.FileName = Name;
        TLEWriter w(Fixed);
        static_cast<const TCentralHeader&>(Item).Write(w);
        Item.StoredRecord = MakeStoredRecord(Item, Fixed.data(), Name, Extra, "");
    }
};

TEST(ZipNamesTest, AnUntouchedRecordComesBackWithOnlyItsOffsetChanged) {
    for (bool zip64 : {false, true}) {
        TRecordFixture f(zip64);
        f.Item.SetLocalHeaderOffset64(0x777, zip64);
        std::vector<uint8_t> out;
        ASSERT_TRUE(StoredRecordFor(f.Item, out)) << zip64;
        std::vector<uint8_t> expected = f.Fixed;
        expected.insert(expected.end(), f.Name.begin(), f.Name.end());
        expected.insert(expected.end(), f.Extra.begin(), f.Extra.end());
        if (zip64) {
            expected[46 + 5 + 9 + 4] = 0x77;
            expected[46 + 5 + 9 + 5] = 0x07;
        } else {
            expected[42] = 0x77;
            expected[43] = 0x07;
        }
        EXPECT_EQ(out, expected) << zip64;
    }
}

TEST(ZipNamesTest, AChangedItemIsWrittenAnew) {
    std::vector<uint8_t> out;
    {
        TRecordFixture f(false);
        f.Item.FileName = "b.txt";
        EXPECT_FALSE(StoredRecordFor(f.Item, out));
    }
    {
        TRecordFixture f(false);
        f.Item.IsNew = true;
        EXPECT_FALSE(StoredRecordFor(f.Item, out));
    }
    {
        TRecordFixture f(false);
        f.Item.ExternalAttributes = 1;
        EXPECT_FALSE(StoredRecordFor(f.Item, out));
    }
    {
        TRecordFixture f(false);  // the new place needs a Zip64 field the record does not have
        f.Item.SetLocalHeaderOffset64(0x100000000ull);
        EXPECT_FALSE(StoredRecordFor(f.Item, out));
    }
}

}  // namespace
}  // namespace sorvel
