/*
 * Checks how FillArchiveItem turns a directory entry into the public item description. It covers
 * splitting the stored name into a file name and a path, the Zip64 sizes used when the 32-bit
 * fields hold the marker, the encryption flag, and the compression rate kept between 0 and 100.
 */
#include <gtest/gtest.h>

#include "format/ArchiveItem.h"

using namespace sorvel;

TEST(ArchiveItem, SplitsNameAndPathAndTakesZip64Sizes) {
    TDirItem item;
    item.FileName = "docs/sub/report.txt";
    item.CompressedSize = kZip64Marker32;
    item.Zip64CompressedSize = 0x100000000ULL;
    item.UncompressedSize = kZip64Marker32;
    item.Zip64UncompressedSize = 0x400000000ULL;
    item.Flags = kFlagEncrypted;
    item.Crc32 = 0x1234;
    item.ExternalAttributes = 0x21;
    item.Comment = "a comment";
    TDZVArchiveItem out;
    FillArchiveItem(item, out);
    EXPECT_EQ(out.FileName, "report.txt");
    EXPECT_EQ(out.StoredPath, "docs/sub/");
    EXPECT_EQ(out.CompressedSize, 0x100000000ULL);
    EXPECT_EQ(out.UncompressedSize, 0x400000000ULL);
    // 0x100000000 compressed out of 0x400000000 uncompressed is a quarter, so the rate is 100 × (1
    // − 1/4) = 75.
    EXPECT_DOUBLE_EQ(out.CompressionRate, 75.0);
    EXPECT_TRUE(out.Encrypted);
    EXPECT_EQ(out.CRC, 0x1234u);
    EXPECT_EQ(out.ExternalFileAttributes, 0x21u);
    EXPECT_EQ(out.Comment, "a comment");
}

TEST(ArchiveItem, DirectoryGetsItsOwnNameAndRatesStayWithinZeroToHundred) {
    TDirItem dir;
    dir.FileName = "docs/sub/";
    TDZVArchiveItem out;
    FillArchiveItem(dir, out);
    // The trailing slash is dropped, and the last path segment becomes the name.
    EXPECT_EQ(out.FileName, "sub");
    EXPECT_EQ(out.StoredPath, "docs/");
    EXPECT_DOUBLE_EQ(out.CompressionRate, 100.0);  // nothing to compress

    TDirItem top;
    top.FileName = "a.txt";
    top.UncompressedSize = 10;
    top.CompressedSize = 60;  // grew: the rate is 0, never negative
    FillArchiveItem(top, out);
    EXPECT_EQ(out.FileName, "a.txt");
    EXPECT_EQ(out.StoredPath, "");
    EXPECT_DOUBLE_EQ(out.CompressionRate, 0.0);
}
