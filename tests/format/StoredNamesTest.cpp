#include "format/StoredNames.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"

using namespace sorvel;

TEST(MakeStoredName, PosixCases) {
    struct Case { const char* file; const char* base; TDZVStorePathMode mode; const char* stored; };
    const Case cases[] = {
        {"/data/docs/a.txt", "/data", spNoPath, "a.txt"},
        {"/data/docs/a.txt", "/data", spRelativePath, "docs/a.txt"},
        {"/data/docs/a.txt", "/data", spFullPath, "data/docs/a.txt"},
        {"/other/z.txt", "/data", spRelativePath, "other/z.txt"},       // outside the base: absolute
        {"/data/docs/", "/data", spRelativePath, "docs"},               // the caller appends "/"
        {"docs/a.txt", "/data", spRelativePath, "docs/a.txt"},          // relative: against the base
        // A backslash is part of a POSIX name, also in the base directory.
        {"docs\\a.txt", "/data/", spFullPath, "data/docs\\a.txt"},
        {"/data\\docs\\a.txt", "/data\\", spRelativePath, "data\\docs\\a.txt"},  // not below "/data\\/"
        {"/data\\/docs\\a.txt", "/data\\", spRelativePath, "docs\\a.txt"},
        {"/data/odd\\dir/a\\b.txt", "/data", spRelativePath, "odd\\dir/a\\b.txt"},
        {"/data/odd\\dir/a\\b.txt", "/data", spNoPath, "a\\b.txt"},
        {"/data/a:b.txt", "/data", spRelativePath, "a:b.txt"},          // ":" is no drive
        {"a:b.txt", "/data", spFullPath, "data/a:b.txt"},
        {"a:b.txt", "/data", spNoPath, "a:b.txt"},
        {"/data/x/../docs/./a.txt", "/data", spRelativePath, "docs/a.txt"},
        {"../a.txt", "/data/docs", spRelativePath, "data/a.txt"},       // ".." leaves the base
        {"/datadir/a.txt", "/data", spRelativePath, "datadir/a.txt"},   // a longer name is not below it
        {"/Data/docs/a.txt", "/data", spRelativePath, "Data/docs/a.txt"},  // names differ in case
        {"/data", "/data", spRelativePath, "data"},                     // the base itself
        {"//server/share/dir/f.txt", "/", spFullPath, "server/share/dir/f.txt"},  // "//" is the root
        {"/data/docs/a.txt", "/", spRelativePath, "data/docs/a.txt"},
        {"/", "/data", spFullPath, ""},                                 // nothing left
        {"/", "/data", spNoPath, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeStoredName(c.file, c.base, c.mode), c.stored) << c.file << " in " << c.base << " mode " << int(c.mode);
}

TEST(MakeStoredName, EmptyBaseIsTheCurrentDirectoryWhichStaysUnchanged) {
    std::string cwd = GetCurrentDir();
    std::string rel = "some/dir/../f.txt";
    EXPECT_EQ(MakeStoredName(rel, "", spRelativePath), "some/f.txt");
    EXPECT_EQ(MakeStoredName(rel, "", spFullPath), NormalizePath(cwd + "/some/f.txt").substr(1));
    EXPECT_EQ(MakeStoredName(rel, "sub", spRelativePath), "some/f.txt");  // a relative base: below cwd
    EXPECT_EQ(MakeStoredName(rel, "sub", spFullPath), NormalizePath(cwd + "/sub/some/f.txt").substr(1));
    EXPECT_EQ(GetCurrentDir(), cwd);
}

TEST(StoredNames, DirectoryHelpers) {
    std::string cwd = GetCurrentDir();
    EXPECT_EQ(AbsoluteDirectory(""), cwd);
    EXPECT_EQ(AbsoluteDirectory("/data/"), "/data");
    EXPECT_EQ(AbsoluteDirectory("/data/x/../"), "/data");
    EXPECT_EQ(AbsoluteDirectory("/data\\x\\..\\"), "/data\\x\\..\\");  // one name with backslashes
    EXPECT_EQ(AbsoluteDirectory("/"), "/");
    EXPECT_EQ(AbsoluteDirectory("a:b"), NormalizePath(cwd + "/a:b"));
    EXPECT_EQ(AbsolutePath("/data", "../x/./y"), "/x/y");
    EXPECT_EQ(AbsolutePath("/data", "/etc/hosts"), "/etc/hosts");
    EXPECT_EQ(DirWithSeparator(""), IncludeTrailingPathDelimiter(cwd));
    EXPECT_EQ(DirWithSeparator("/data"), "/data/");
    EXPECT_EQ(DirWithSeparator("/data\\"), "/data\\/");
    EXPECT_EQ(GetCurrentDir(), cwd);
}

TEST(StoredNames, OemRoundTripAboveAscii) {
    const std::string name = "\u00DCbersicht/Gr\u00F6\u00DFe.txt";  // Übersicht/Größe.txt
    TStoredNameBytes oem = ToStoredCodePage(name, true);
    EXPECT_EQ(oem.Bytes, "\x9A" "bersicht/Gr\x94\xE1" "e.txt");
    EXPECT_FALSE(oem.Utf8);
    EXPECT_EQ(FromStoredCodePage(oem.Bytes, true, oem.Utf8), name);

    TStoredNameBytes ansi = ToStoredCodePage(name, false);  // option off: code page 1252
    EXPECT_EQ(ansi.Bytes, "\xDC" "bersicht/Gr\xF6\xDF" "e.txt");
    EXPECT_FALSE(ansi.Utf8);
    EXPECT_EQ(FromStoredCodePage(ansi.Bytes, false, ansi.Utf8), name);
}

TEST(StoredNames, Utf8WhenTheCodePageCannotHoldTheName) {
    struct Case { const char* name; bool oem; bool utf8; };
    const Case cases[] = {
        {"\u20AC-price.txt", true, true},    // no euro sign in 850
        {"\u20AC-price.txt", false, false},  // 1252 has it
        {"\u0131.txt", true, false},         // dotless i: in 850 only
        {"\u0131.txt", false, true},
        {"\u65E5\u672C.txt", true, true},
        {"\u65E5\u672C.txt", false, true},
        {"plain.txt", true, false},
    };
    for (const Case& c : cases) {
        TStoredNameBytes stored = ToStoredCodePage(c.name, c.oem);
        EXPECT_EQ(stored.Utf8, c.utf8) << c.name << " oem " << c.oem;
        if (stored.Utf8) {
            EXPECT_EQ(stored.Bytes, c.name);
        }
        EXPECT_EQ(FromStoredCodePage(stored.Bytes, c.oem, stored.Utf8), c.name) << c.name;
    }
}

TEST(StoredNames, ReadingHonoursBit11First) {
    const std::string utf8 = "caf\u00E9";
    EXPECT_EQ(FromStoredCodePage(utf8, true, true), utf8);
    EXPECT_EQ(FromStoredCodePage(utf8, true, false), "caf\u251C\u00AE");  // the same bytes read as 850
    // A flag over bytes that are no UTF-8 cannot be trusted: the code page reads them.
    EXPECT_EQ(FromStoredCodePage("caf\xE9", false, true), utf8);
    EXPECT_EQ(FromStoredCodePage("caf\xE9", true, true), "caf\u00DA");
    // Bytes that are no UTF-8 in a name given to the engine are kept as they are, without the flag.
    TStoredNameBytes raw = ToStoredCodePage("caf\xE9", true);
    EXPECT_EQ(raw.Bytes, "caf\xE9");
    EXPECT_FALSE(raw.Utf8);
}

TEST(StoredNames, CommentsReadAsUtf8ElseCodePage1252) {
    EXPECT_EQ(CommentFromStored("\xC3\xA9t\xC3\xA9"), "\u00E9t\u00E9");
    EXPECT_EQ(CommentFromStored("\xE9t\xE9 \x80"), "\u00E9t\u00E9 \u20AC");
    EXPECT_EQ(CommentFromStored(""), "");
}
