#include <gtest/gtest.h>

#include "format/Errors.h"

using namespace sorvel;

TEST(EDZVException, ComposesMessagesWithAndWithoutArchiveName) {
    EXPECT_STREQ(EDZVException(1).what(), "Index out of bounds - Native error: 00001");
    EDZVException e12(12, "/a/b.kvx", {"/a/b.kvx"});
    EXPECT_EQ(e12.ErrorCode(), 6);
    EXPECT_STREQ(e12.what(), "/a/b.kvx: File \"/a/b.kvx\" not found - Native error: 00012");
    EDZVException e34(34, "", {"5000000000", "12"});
    EXPECT_STREQ(e34.what(), "Invalid compressed size, rfs.size = 5000000000, count = 12 - Native error: 00034");
    EXPECT_STREQ(EDZVException(13, "/d/x.kvx").what(), "/d/x.kvx: Archive is not open - Native error: 00013");
}

TEST(EDZVException, UnknownNativeErrorHasCodeZeroAndPlaceholdersStayWithoutArgs) {
    EDZVException e(99);
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_STREQ(e.what(), "Unknown error - Native error: 00099");
    EXPECT_STREQ(EDZVException(19).what(), "Cannot create file \"%s\" - Native error: 00019");
}

TEST(EDZVException, UnsupportedMethodIsNamedByItsEntry) {
    EDZVException e(TNativeError::UnsupportedMethod, "/d/x.zip", {"9 (Deflate64)"});
    EXPECT_TRUE(e.Is(TNativeError::UnsupportedMethod));
    EXPECT_EQ(e.NativeError(), 59);
    EXPECT_STREQ(e.what(), "/d/x.zip: unsupported compression method 9 (Deflate64) - Native error: 00059");
}
