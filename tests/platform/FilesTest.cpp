/*
 * Checks the directory and file helpers on a temporary directory: nested directory creation,
 * sizes, and renames that never replace an existing file.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include "TestDir.h"

using namespace sorvel;
using sorvel::test::TTestDir;

TEST(Files, ForceDirectoriesCreatesMissingParents) {
    TTestDir dir;
    std::string deep = dir / "a/b/c/";
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c/"));
    // A backslash is part of a directory's name here.
    EXPECT_TRUE(ForceDirectories(dir / "a/b\\c"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b\\c"));
    EXPECT_TRUE(RemoveDir(dir / "a/b\\c"));
    EXPECT_TRUE(ForceDirectories(deep));  // existing is success
    // The path is a directory, so FileExists does not report it.
    EXPECT_FALSE(FileExists(dir / "a/b/c"));

    std::string file = dir.Write("f.txt", "12345");
    // Creation fails when a path component is a regular file, and that file keeps its 5 bytes.
    EXPECT_FALSE(ForceDirectories(file + "/sub"));  // a file in the way
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(FileSize(file), 5);
    // A missing file reports a size of -1.
    EXPECT_EQ(FileSize(dir / "missing"), -1);
    EXPECT_TRUE(RemoveDir(dir / "a/b/c"));
    EXPECT_FALSE(DirectoryExists(dir / "a/b/c"));
}

TEST(Files, RenameNeverReplacesAndDeleteRemoves) {
    TTestDir dir;
    std::string a = dir.Write("a", "A"), b = dir.Write("b", "BB");
    // The target already exists, so the rename fails and b keeps its 2 bytes.
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_EQ(FileSize(b), 2);
    EXPECT_TRUE(RenameFile(a, dir / "c"));
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(DeleteFile(dir / "c"));
    // Deleting a name that is already gone reports failure.
    EXPECT_FALSE(DeleteFile(dir / "c"));
}
