#include "platform/FileAttributes.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestDir.h"

using namespace sorvel;
using sorvel::test::TTestDir;

namespace {
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}
}  // namespace

TEST(FileAttributes, DerivedFromModeAndName) {
    struct Case { mode_t mode; const char* name; uint32_t attr; };
    const Case cases[] = {
        {S_IFREG | 0644, "a.txt", 0x81A40020},
        {S_IFREG | 0444, "a.txt", 0x81240021},    // owner may not write: read-only
        {S_IFREG | 0755, "run.sh", 0x81ED0020},   // executable bits kept in the high word
        {S_IFREG | 0600, ".profile", 0x81800022}, // leading dot: hidden
        {S_IFDIR | 0755, "docs", 0x41ED0010},
        {S_IFDIR | 0555, ".git", 0x416D0013},
        {S_IFIFO | 0644, "pipe", 0x11A40004},     // not a file or directory: system
    };
    for (const Case& c : cases) EXPECT_EQ(AttributesFromMode(c.mode, c.name), c.attr) << c.name;
}

TEST(FileAttributes, ReadFromDisk) {
    TTestDir dir;
    std::string f = dir.Write(".run.sh");
    ::chmod(f.c_str(), 0755);
    EXPECT_EQ(FileGetAttr(f), 0x81ED0022u);
    ASSERT_TRUE(FileGetAttr(dir.Path() + "/").has_value());
    EXPECT_EQ(*FileGetAttr(dir.Path() + "/") & 0xFFFF, faDirectory);  // the temp dir's name has no dot
    EXPECT_FALSE(FileGetAttr(dir / "missing").has_value());
}

TEST(FileAttributes, SetOnExtraction) {
    TTestDir dir;
    std::string f = dir.Write("f");
    ::chmod(f.c_str(), 0644);

    ASSERT_TRUE(FileSetAttr(f, faArchive | faReadOnly));  // Windows form only: write permission cleared
    EXPECT_EQ(ModeOf(f), 0444u);
    ASSERT_TRUE(FileSetAttr(f, faArchive));               // and given back to the owner
    EXPECT_EQ(ModeOf(f), 0644u);
    ASSERT_TRUE(FileSetAttr(f, 0x81ED0020));              // POSIX bits applied
    EXPECT_EQ(ModeOf(f), 0755u);
    ASSERT_TRUE(FileSetAttr(f, 0x81ED0021));              // read-only wins over the stored write bits
    EXPECT_EQ(ModeOf(f), 0555u);
    ASSERT_TRUE(FileSetAttr(f, uint32_t(S_IFREG | S_ISUID | S_ISGID | 0755) << 16 | faArchive));
    EXPECT_EQ(ModeOf(f), 0755u);                          // set-ID bits never come from an archive
    EXPECT_FALSE(FileSetAttr(dir / "missing", faArchive));
}

TEST(FileAttributes, SetOnAnOpenFile) {
    TTestDir dir;
    std::string f = dir.Write("f");
    ::chmod(f.c_str(), 0644);
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(FileSetAttr(fd, 0x81ED0021));
    EXPECT_EQ(ModeOf(f), 0555u);
    EXPECT_TRUE(FileSetAttr(fd, faArchive));
    EXPECT_EQ(ModeOf(f), 0755u);
    ::close(fd);
    EXPECT_FALSE(FileSetAttr(fd, faArchive));
}
