/*
 * Tests CreatePrivateTempDir, which makes a directory with owner-only permissions and returns its
 * path ending in a slash. Also tests RemoveDirectoryTree, which deletes that tree even when it
 * holds hidden files, read-only files and a directory without write permission. It removes links
 * without touching their targets, and it leaves targets in place when the root itself is a link or
 * the path is missing.
 */
#include "platform/DirectoryTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/TestDir.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

TEST(DirectoryTree, RemovesReadOnlyAndHiddenEntriesDeepestFirst) {
    test::TTestDir dir;
    const std::string root = CreatePrivateTempDir(dir.Path());
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(root.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::create_directories(root + "a/b/c");
    // dir.Write takes a path relative to dir, so the dir prefix and its slash are cut from root.
    dir.Write(root.substr(dir.Path().size() + 1) + "a/b/c/.hidden", "x");
    const std::string ro = root + "a/readonly.txt";
    std::ofstream(ro) << "x";
    fs::permissions(ro, fs::perms::owner_read, fs::perm_options::replace);
    // a/b keeps only read and search permission, so the entries inside it cannot be unlinked while
    // it stays that way.
    fs::permissions(root + "a/b", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);

    RemoveDirectoryTree(root);
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(dir.Path()));  // only the private directory goes
}

TEST(DirectoryTree, LinksAreRemovedNotFollowed) {
    test::TTestDir dir;
    const std::string root = CreatePrivateTempDir(dir.Path());
    fs::create_directories(dir / "outside");
    const std::string precious = dir.Write("outside/precious.txt", "keep");
    fs::create_directory_symlink(dir / "outside", root + "link");
    fs::create_symlink(precious, root + "filelink");

    RemoveDirectoryTree(root);
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(precious));

    // A link given as the tree itself is not followed either.
    fs::create_directory_symlink(dir / "outside", dir / "rootlink");
    // Removing through rootlink must leave the outside directory and precious.txt in place, and a
    // path that does not exist must not make the call fail.
    RemoveDirectoryTree(dir / "rootlink");
    EXPECT_TRUE(fs::exists(precious));
    RemoveDirectoryTree(dir / "does-not-exist");
}

}  // namespace
}  // namespace sorvel
