// Files written without a name and given it in their turn (a TPendingFile that takes an unnamed file): linked to
// the final name, renamed over an older copy, copied where they cannot be linked (another file system), through
// a flush batch, or never placed at all; nothing else is ever left in the directory.
#include "platform/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDir.h"
#include "platform/FlushBatch.h"
#include "platform/UnnamedFile.h"

using namespace sorvel;
using sorvel::test::TTestDir;

namespace {

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An unnamed file in made holding data, stamped as the extraction's workers stamp it.
THandleStream Unnamed(const TDirectoryHandle& made, const std::string& data, const TFileStamp& stamp, bool mode) {
    const int fd = OpenUnnamedFile(made.Fd());
    EXPECT_GE(fd, 0) << "no unnamed file";
    THandleStream s(fd, "unnamed");
    s.WriteBuffer(data.data(), data.size());
    StampFile(fd, stamp, mode);
    return s;
}

const TFileStamp kStamp{1234567890, uint32_t(0100640) << 16, 022};

void ExpectPlaced(const std::string& path, const std::string& data) {
    EXPECT_EQ(Contents(path), data);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtime, kStamp.ModTime);
    EXPECT_EQ(st.st_nlink, 1u);
}

}  // namespace

TEST(PendingFile, AnUnnamedFileGetsItsNameWhereverItWasMade) {
    struct Case {
        const char* Label;
        bool Existing;         // an older copy has the name
        bool OtherFileSystem;  // made where it cannot be linked (tmpfs): copied
        bool Flush;
    };
    const Case cases[] = {{"new name", false, false, false},          {"new name, flushed", false, false, true},
                          {"over an older copy", true, false, false}, {"over an older copy, flushed", true, false, true},
                          {"copied", false, true, false},             {"copied over an older copy, flushed", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TTestDir dir;
        const std::string target = dir / "t";
        std::filesystem::create_directory(target);
        if (c.Existing) std::ofstream(target + "/f.txt") << "older";
        const TDirectoryHandle targetDir = TDirectoryHandle::Open(target);
        TDirectoryHandle made = TDirectoryHandle::Open(c.OtherFileSystem ? "/dev/shm" : dir.Path());
        if (c.OtherFileSystem) {
            const int probe = made.Valid() ? OpenUnnamedFile(made.Fd()) : -1;
            if (probe < 0) continue;  // no tmpfs here
            ::close(probe);
        }
        {
            TPendingFile file(targetDir, "f.txt", Unnamed(made, "new bytes", kStamp, !c.Flush), kStamp, !c.Flush, -1);
            EXPECT_EQ(Names(target).size(), c.Existing ? 1u : 0u);  // nothing shows before it is placed
            ASSERT_TRUE(file.Finish(kStamp.ModTime, kStamp.Attributes, kStamp.Mask, c.Flush));
        }
        EXPECT_EQ(Names(target), std::set<std::string>{"f.txt"});
        ExpectPlaced(target + "/f.txt", "new bytes");
    }
}

TEST(PendingFile, AnUnnamedFileNeverPlacedLeavesNothingBehind) {
    TTestDir dir;
    std::ofstream(dir / "kept.txt") << "older";
    const TDirectoryHandle target = TDirectoryHandle::Open(dir.Path());
    for (const char* name : {"kept.txt", "new.txt"}) {
        TPendingFile file(target, name, Unnamed(target, "new bytes", kStamp, true), kStamp, true, -1);
    }
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"kept.txt"});
    EXPECT_EQ(Contents(dir / "kept.txt"), "older");
}

TEST(PendingFile, UnnamedFilesOfAFlushBatchStayPrivateAndUnnamedUntilItIsComplete) {
    TTestDir dir;
    const TDirectoryHandle target = TDirectoryHandle::Open(dir.Path());
    // Opened before any file is written: the batch synchronises through it.
    const TDirectoryHandle early = TDirectoryHandle::Open(dir.Path());
    std::ofstream(dir / "f3.txt") << "older";
    TFlushBatch batch;
    const int count = int(TFlushBatch::kFewFiles) + 4;  // enough for one synchronisation of the file system
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        auto file = std::make_unique<TPendingFile>(target, name, Unnamed(target, name + " bytes", kStamp, false), kStamp,
                                                   false, early.Fd());
        EXPECT_NE(file->SyncSince(), file->Handle());
        struct stat st {};
        ASSERT_EQ(::fstat(file->Handle(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u) << "private until its batch is complete";
        file->Prepare(kStamp.ModTime, kStamp.Attributes, kStamp.Mask);
        ASSERT_TRUE(batch.Add(file, 10, name));
    }
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"f3.txt"});
    EXPECT_TRUE(batch.Complete().empty());
    EXPECT_EQ(Names(dir.Path()).size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        ExpectPlaced(dir / name, name + " bytes");
    }
}
