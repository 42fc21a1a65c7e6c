#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(Paths, NormalizeResolvesDotsAndSeparators) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"/../../x", "/x"},           // never above the root
        {"a\\b\\..\\c", "a\\b\\..\\c"},  // "\\" is part of a POSIX name: one segment
        {"a\\b/../c", "c"},
        {"../a/../../b", "../../b"},  // a relative path keeps its leading ".."
        {"a/..", "."},
        {"//server//share/", "/server/share/"},
        {"/", "/"},
        {"/data/docs/", "/data/docs/"},
        {"a:b/c.txt", "a:b/c.txt"},   // ":" is an ordinary character
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

TEST(Paths, PartsOfANameSplitAtTheSeparatorOnly) {
    EXPECT_EQ(ExtractFilePath("/data/docs/a.txt"), "/data/docs/");
    EXPECT_EQ(ExtractFilePath("docs\\a.txt"), "");  // one name holding a backslash
    EXPECT_EQ(ExtractFileName("docs\\a.txt"), "docs\\a.txt");
    EXPECT_EQ(ExtractFilePath("a:b.txt"), "");
    EXPECT_EQ(ExtractFileName("/data\\docs/a.tar.gz"), "a.tar.gz");
    EXPECT_EQ(ExtractFileName("a:b.txt"), "a:b.txt");
    EXPECT_EQ(ExtractFileExt("/data.d/a.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFileExt("/data.d/readme"), "");
}

TEST(Paths, TrailingSeparators) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/data"), "/data/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/data\\"), "/data\\/");  // a directory named "data\\"
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");  // the current directory, not the root
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/data/"), "/data");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/data//"), "/data/");  // one only
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, ExpandAgainstABaseNotTheCurrentDirectory) {
    std::string cwd = GetCurrentDir();
    EXPECT_EQ(ExpandFileName("/data", "docs/../a.txt"), "/data/a.txt");
    EXPECT_EQ(ExpandFileName("/data", "/etc/hosts"), "/etc/hosts");
    EXPECT_EQ(ExpandFileName("", "a.txt"), NormalizePath(cwd + "/a.txt"));
    EXPECT_EQ(GetCurrentDir(), cwd);
}
