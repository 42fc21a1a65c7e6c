#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/SafeTargetPath.h"
#include "platform/Files.h"
#include "platform/TestDir.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(SafeTargetPath, NamesBecomeSegmentsOrAreRefused) {
    using Segments = std::vector<std::string>;
    struct Case {
        std::string Name;
        std::optional<Segments> Expected;
    };
    const Case cases[] = {
        {"a.txt", Segments{"a.txt"}},
        {"docs/sub/a.txt", Segments{"docs", "sub", "a.txt"}},
        // "\\" is a character of a POSIX name: the stored name separates with "/" alone, and a name with
        // backslashes is one segment, which cannot leave the target.
        {"docs\\sub\\a.txt", Segments{"docs\\sub\\a.txt"}},
        {"docs//./sub/", Segments{"docs", "sub"}},
        {"./a", Segments{"a"}},
        {"...", Segments{"..."}},
        {"a..b/..c", Segments{"a..b", "..c"}},
        {"x/C:y", Segments{"x", "C:y"}},  // ":" inside a name is an ordinary character
        {"", Segments{}},
        {"..", std::nullopt},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"a/../b", std::nullopt},  // never resolved, even when it would stay inside
        {"..\\evil", Segments{"..\\evil"}},
        {"a\\..", Segments{"a\\.."}},
        {"/tmp/abs", std::nullopt},
        {"\\abs", Segments{"\\abs"}},
        {"\\\\server\\share\\evil", Segments{"\\\\server\\share\\evil"}},
        {"//server/share", std::nullopt},
        // There are no drives: a colon is an ordinary character, also at the start.
        {"C:\\evil", Segments{"C:\\evil"}},
        {"c:evil", Segments{"c:evil"}},
        {"Z:", Segments{"Z:"}},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeNameSegments(c.Name), c.Expected) << c.Name;
}

TEST(SafeTargetPath, WalkCreatesDirectoriesAndRefusesLinks) {
    TTestDir dir;
    ForceDirectories(dir / "root");
    ForceDirectories(dir / "outside");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "root/link").c_str()), 0);
    TDirectoryHandle root = TDirectoryHandle::Open(dir / "root");
    ASSERT_TRUE(root.Valid());

    const std::vector<std::string> made = {"a", "b", "c"};
    EXPECT_FALSE(OpenBelow(root, made, 3, false).Valid());
    EXPECT_TRUE(OpenBelow(root, made, 3, true).Valid());
    EXPECT_TRUE(DirectoryExists(dir / "root/a/b/c"));

    const std::vector<std::string> throughLink = {"link", "x"};
    EXPECT_FALSE(OpenBelow(root, throughLink, 2, true).Valid());
    EXPECT_FALSE(OpenBelow(root, throughLink, 1, false).Valid());
    EXPECT_FALSE(DirectoryExists(dir / "outside/x"));
    EXPECT_TRUE(OpenBelow(root, throughLink, 0, false).Valid());  // the root itself
}

TEST(SafeTargetPath, DepthOfANameIsBounded) {
    const auto levels = [](size_t n) {
        std::string name;
        for (size_t i = 0; i < n; ++i) name += "d/";
        return name + "f";
    };
    ASSERT_TRUE(SafeNameSegments(levels(kMostNameLevels - 1)));
    EXPECT_EQ(SafeNameSegments(levels(kMostNameLevels - 1))->size(), kMostNameLevels);
    EXPECT_FALSE(SafeNameSegments(levels(kMostNameLevels)));
    EXPECT_FALSE(SafeNameSegments(levels(32766)));
    EXPECT_TRUE(SafeNameSegments(std::string(100000, '/').insert(0, "a")));  // empty segments do not count
}

// The directories walked into existence for an item are removed again when the item is not made; those that
// were there already, and those with contents, stay.
TEST(SafeTargetPath, DirectoriesMadeForAFailedItemGoAgain) {
    TTestDir dir;
    ASSERT_TRUE(ForceDirectories(dir / "root/a"));
    TTargetDirCache dirs;
    ASSERT_TRUE(dirs.OpenRoot(dir / "root").Valid());
    const std::vector<std::string> segments = {"a", "b", "c", "d"};
    ASSERT_TRUE(dirs.Below(segments, 4, true).Valid());
    EXPECT_TRUE(DirectoryExists(dir / "root/a/b/c/d"));
    dirs.RemoveMadeDirectories();
    EXPECT_FALSE(DirectoryExists(dir / "root/a/b"));
    EXPECT_TRUE(DirectoryExists(dir / "root/a"));

    ASSERT_TRUE(dirs.Below(segments, 3, true).Valid());
    std::ofstream(dir / "root/a/b/c/kept.txt") << "x";
    ASSERT_TRUE(dirs.Below(segments, 4, true).Valid());
    dirs.RemoveMadeDirectories();
    EXPECT_FALSE(DirectoryExists(dir / "root/a/b/c/d"));
    EXPECT_TRUE(DirectoryExists(dir / "root/a/b/c"));
}
