/*
 * Checks how EDZVException builds what() from a native error number, an optional archive-name
 * prefix and arguments filled into the message's placeholders, and which ErrorCode each number
 * maps to. A separate plain wording, given by PlainMessage and PlainErrorText, leaves out the
 * engine's internal names and the number.
 */
#include <gtest/gtest.h>

#include "format/Errors.h"

using namespace sorvel;

// With an archive name, the message gains a "name: " prefix. Arguments fill the placeholders in
// order, and native error 12 maps to ErrorCode 6.
TEST(EDZVException, ComposesMessagesWithAndWithoutArchiveName) {
    EXPECT_STREQ(EDZVException(1).what(), "Index out of bounds - Native error: 00001");
    EDZVException e12(12, "/a/b.kvx", {"/a/b.kvx"});
    EXPECT_EQ(e12.ErrorCode(), 6);
    EXPECT_STREQ(e12.what(), "/a/b.kvx: File \"/a/b.kvx\" not found - Native error: 00012");
    EDZVException e34(34, "", {"5000000000", "12"});
    EXPECT_STREQ(e34.what(), "Invalid compressed size, rfs.size = 5000000000, count = 12 - Native error: 00034");
    EXPECT_STREQ(EDZVException(13, "/d/x.kvx").what(), "/d/x.kvx: Archive is not open - Native error: 00013");
}

// An unknown number still gives a message, and ErrorCode 0. Without arguments, a "%s" placeholder
// stays in the text as is.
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

// The member and free PlainMessage give the same text, while what() keeps the engine wording with
// its number.
TEST(EDZVException, PlainMessagesNameNoNumberAndFillTheArguments) {
    const struct {
        TNativeError Error;
        std::vector<std::string> Args;
        const char* Plain;
    } cases[] = {
        {TNativeError::FileNotFound, {"/d/x.kvx"}, "/d/x.kvx: file not found"},
        {TNativeError::NotOpen, {}, "/d/x.kvx: no archive is open"},
        {TNativeError::CannotCreateFile, {"/t/a.txt"}, "/d/x.kvx: cannot create the file \"/t/a.txt\""},
        {TNativeError::UpdateRunning, {}, "/d/x.kvx: another change of the archive is still in progress"},
        {TNativeError::IncompleteSource, {"10", "4"},
         "/d/x.kvx: the file changed while it was read: 10 bytes expected, 4 read"},
    };
    for (const auto& c : cases) {
        const EDZVException e(c.Error, "/d/x.kvx", c.Args);
        EXPECT_EQ(e.PlainMessage(), c.Plain);
        EXPECT_EQ(PlainMessage(e), c.Plain);
        EXPECT_NE(std::string(e.what()).find("Native error"), std::string::npos);  // the engine's own text stays
    }
    // Every native error the engine raises has words of its own, none with the engine's names or a number.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 19, 20, 26, 28, 29, 32, 33, 34, 35, 40, 41, 42, 43, 44,
                  45, 46, 47, 52, 55, 56, 57, 58, 59}) {
        const std::string plain = PlainErrorText(n);
        for (const char* internal : {"Native error", "EndUpdate", "Zip64 mode", "rfs.size", "nil pointer", "Index out"})
            EXPECT_EQ(plain.find(internal), std::string::npos) << n << ": " << plain;
    }
    // For an exception that is not EDZVException, PlainMessage passes what() through unchanged.
    EXPECT_EQ(PlainMessage(std::runtime_error("disk gone")), "disk gone");
}
