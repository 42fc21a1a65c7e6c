#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
        {"docs\\sub\\a.txt", Segments{"docs", "sub", "a.txt"}},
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
        {"..\\evil", std::nullopt},
        {"a\\..", std::nullopt},
        {"/tmp/abs", std::nullopt},
        {"\\abs", std::nullopt},
        {"\\\\server\\share\\evil", std::nullopt},
        {"//server/share", std::nullopt},
        {"C:\\evil", std::nullopt},
        {"c:evil", std::nullopt},
        {"Z:", std::nullopt},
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
