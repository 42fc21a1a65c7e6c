// Links judged against what really lies below the target: chains through ".", through ".." of a link,
// through a link to a link, through names that are not there yet, and links planted by someone else.
#include "platform/LinkResolver.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDir.h"

using namespace sorvel;
using sorvel::test::TTestDir;

TEST(LinkResolverTest, ChainsAreJudgedAgainstTheDisk) {
    TTestDir t;
    std::filesystem::create_directories(t / "target/sub/deep");
    t.Write("target/file", "x");
    const auto link = [&](const std::string& name, const std::string& text) {
        ASSERT_EQ(::symlink(text.c_str(), (t / ("target/" + name)).c_str()), 0) << name;
    };
    link("x", ".");              // inside by itself
    link("u1", "x/..");          // planted: the target's parent through ".." of a link
    link("a", "b");              // a link to a link to a directory
    link("b", "sub");
    link("out", "/etc");         // planted: absolute
    link("up", "sub/../..");     // planted: climbs lexically
    link("loop1", "loop2");
    link("loop2", "loop1");
    link("sub/in", "../sub/deep");
    const TDirectoryHandle root = TDirectoryHandle::Open(t / "target");

    struct Case {
        std::vector<std::string> Dir;
        std::string Text;
        bool Inside;
    };
    const std::vector<Case> cases = {
        {{}, ".", true},
        {{}, "x", true},                  // a link to a link to the target itself
        {{}, "x/..", false},              // ".." of a link that names the target
        {{}, "x/x/x/sub", true},
        {{}, "x/sub/..", false},          // ".." anywhere behind a link
        {{}, "u1", false},                // through a planted chain
        {{}, "u1/etc/passwd", false},
        {{}, "a", true},                  // a link to a link to a link
        {{}, "a/deep", true},
        {{}, "a/..", false},
        {{}, "out", false},
        {{}, "out/passwd", false},
        {{}, "up", false},
        {{}, "loop1", false},             // never ends
        {{}, "sub/in", true},
        {{}, "sub/in/..", false},
        {{}, "..", false},
        {{}, "/etc/passwd", false},
        {{}, "", false},
        {{}, "sub/../sub/deep", true},    // ".." over real directories only
        {{}, "file/..", false},           // a file may later be replaced by a link
        {{}, "missing/..", false},        // so may a missing name
        {{}, "missing/more", true},
        {{"sub"}, "..", true},
        {{"sub"}, "../..", false},
        {{"sub", "deep"}, "../../file", true},
        {{"sub", "deep"}, "../../../file", false},
        {{"sub"}, "in/../deep", false},
        {{"sub"}, std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        std::string at;
        for (const std::string& d : c.Dir) at += d + "/";
        EXPECT_EQ(LinkStaysBeneath(root, c.Dir, c.Text), c.Inside) << at << " -> " << c.Text;
    }
}

// The resolver follows nothing outside: a link planted in a directory the walk enters is read, not entered.
TEST(LinkResolverTest, PlantedDirectoryLinkIsNotEntered) {
    TTestDir t;
    std::filesystem::create_directories(t / "target");
    std::filesystem::create_directories(t / "elsewhere/dir");
    ASSERT_EQ(::symlink((t / "elsewhere").c_str(), (t / "target/d").c_str()), 0);
    const TDirectoryHandle root = TDirectoryHandle::Open(t / "target");
    EXPECT_FALSE(LinkStaysBeneath(root, {}, "d/dir"));
    EXPECT_FALSE(LinkStaysBeneath(root, {}, "d"));
}

// The text alone, in a target that holds only the real directories a/b.
TEST(LinkResolverTest, TextOfALinkInAPlainTree) {
    TTestDir t;
    std::filesystem::create_directories(t / "target/a/b");
    const TDirectoryHandle root = TDirectoryHandle::Open(t / "target");
    using Segments = std::vector<std::string>;
    struct Case {
        Segments Dir;
        std::string Text;
        bool Inside;
    };
    const std::vector<Case> cases = {
        {{}, "target", true},
        {{}, "dir/sub/../f", false},  // ".." behind a name that is not there yet
        {{"a", "b"}, "../../c", true},
        {{"a", "b"}, "../../../c", false},
        {{}, "../x", false},
        {{"a"}, "./.././x", true},
        {{}, "a\\..\\..", true},  // "\" is an ordinary character in a link's text
        {{}, "l", true},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkStaysBeneath(root, c.Dir, c.Text), c.Inside) << c.Text;
}
