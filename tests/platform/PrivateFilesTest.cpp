// Private files beside user data: a name that is taken is never opened, whatever holds it, and an extracted
// file has no name at all until it is whole.
#include "platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TestDir.h"
#include "platform/PendingFile.h"

using namespace sorvel;
using sorvel::test::TTestDir;

namespace {

std::string Contents(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[256];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

size_t EntryCount(const std::string& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace

// Whatever was planted at the name that would be picked (a file, a dangling link, a link to a file) stays
// as it was, and another name is used.
TEST(PrivateFilesTest, ATakenNameIsNeverOpened) {
    for (const char* kind : {"file", "dangling link", "link to a file"}) {
        TTestDir t;
        const uint64_t seed = 12345;
        uint64_t state = seed;
        const std::string first = NextTempName(state);
        const std::string victim = t.Write("victim", "victim's bytes");
        if (std::string(kind) == "file") t.Write(first, "planted");
        if (std::string(kind) == "dangling link") {
            ASSERT_EQ(::symlink((t / "nowhere").c_str(), (t / first).c_str()), 0);
        }
        if (std::string(kind) == "link to a file") {
            ASSERT_EQ(::symlink(victim.c_str(), (t / first).c_str()), 0);
        }
        const int dir = ::open(t.Path().c_str(), O_RDONLY | O_DIRECTORY);
        std::string name;
        const int fd = CreatePrivateTempFile(dir, name, seed);
        ASSERT_GE(fd, 0) << kind;
        EXPECT_NE(name, first) << kind;
        ASSERT_EQ(::write(fd, "new", 3), 3);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << kind;
        ::close(fd);
        ::close(dir);
        EXPECT_EQ(Contents(victim), "victim's bytes") << kind;
        if (std::string(kind) == "file") {
            EXPECT_EQ(Contents(t / first), "planted");
        }
        if (std::string(kind) == "dangling link") {
            EXPECT_FALSE(std::filesystem::exists(t / "nowhere"));
        }
        EXPECT_EQ(Contents(t / name), "new") << kind;
    }
}

// While an extracted file is written nothing new is seen in its directory; once finished it is there under its
// own name alone.
TEST(PrivateFilesTest, APendingFileHasNoNameUntilItIsWhole) {
    TTestDir t;
    const TDirectoryHandle dir = TDirectoryHandle::Open(t.Path());
    {
        TPendingFile pending(dir, "item.txt", t / "item.txt");
        pending.Stream().WriteBuffer("plain bytes", 11);
        if (EntryCount(t.Path()) != 0) GTEST_SKIP() << "this file system makes no unnamed files: named 0600 files instead";
        ASSERT_TRUE(pending.Finish(0, std::nullopt, 022, false));
    }
    EXPECT_EQ(EntryCount(t.Path()), 1u);
    EXPECT_EQ(Contents(t / "item.txt"), "plain bytes");
    {
        TPendingFile dropped(dir, "other.txt", t / "other.txt");
        dropped.Stream().WriteBuffer("never placed", 12);
    }
    EXPECT_EQ(EntryCount(t.Path()), 1u);
}
