#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Stream.h"

using namespace sorvel;

namespace {
std::string TempPath(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("sorvel-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}
}  // namespace

TEST(TFileStream, ExclusiveProbeFailsWhileAnotherHandleHasTheFile) {
    std::string path = TempPath("share.bin");
    { TFileStream create(path, fm::Create); create.WriteBuffer("abc", 3); }
    TFileStream holder(path, fm::OpenReadWrite | fm::ShareDenyWrite);
    EXPECT_THROW(TFileStream(path, fm::OpenReadWrite | fm::ShareDenyWrite), EStreamError);
    TFileStream reader(path, fm::OpenRead | fm::ShareDenyNone);
    char buf[3];
    reader.ReadBuffer(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(TMemoryStream, WriteSeekTruncate) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    m.SetPosition(1);
    char c;
    m.ReadBuffer(&c, 1);
    EXPECT_EQ(c, 'e');
    m.SetSize(2);
    EXPECT_EQ(m.Size(), 2);
    EXPECT_EQ(m.Position(), 2);
    EXPECT_THROW(m.ReadBuffer(&c, 1), EStreamError);
}
