#include "platform/HandleStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestDir.h"

using namespace sorvel;
using sorvel::test::TTestDir;

TEST(HandleStream, ReadsWritesSeeksAndClosesItsDescriptor) {
    TTestDir dir;
    int fd = ::open((dir / "f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        THandleStream s(fd, "f");
        s.WriteBuffer("hello world", 11);
        EXPECT_EQ(s.Size(), 11);
        s.SetPosition(6);
        char word[5];
        s.ReadBuffer(word, 5);
        EXPECT_EQ(std::string(word, 5), "world");
        EXPECT_EQ(s.Read(word, 5), 0u);
        s.SetSize(5);
        EXPECT_EQ(s.Position(), 5);
        s.Flush();
        EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
        THandleStream moved(std::move(s));
        EXPECT_EQ(moved.Handle(), fd);
        EXPECT_EQ(s.Handle(), -1);
        moved.Close();
        EXPECT_EQ(moved.Handle(), -1);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed once, by the stream
}

// The stream keeps its position itself (no system call to ask it): after every kind of step it must agree
// with the descriptor's own offset.
TEST(HandleStream, KeptPositionAgreesWithTheDescriptor) {
    TTestDir dir;
    int fd = ::open((dir / "p").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    THandleStream s(fd, "p");
    char buf[8] = {};
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"write", [&] { s.WriteBuffer("0123456789", 10); }},
        {"seek from the end", [&] { s.Seek(-4, TSeekOrigin::soEnd); }},
        {"read", [&] { s.ReadBuffer(buf, 3); }},
        {"short read at the end", [&] { EXPECT_EQ(s.Read(buf, 8), 1u); }},
        {"set the same position", [&] { s.SetPosition(10); }},
        {"seek back", [&] { s.Seek(-7, TSeekOrigin::soCurrent); }},
        {"shrink below the position", [&] { s.SetSize(2); }},
        {"write past a hole", [&] { s.SetPosition(6); s.WriteBuffer("ab", 2); }},
        {"failed seek", [&] { EXPECT_THROW(s.Seek(-100, TSeekOrigin::soBeginning), EStreamError); }},
    };
    for (const auto& [label, step] : steps) {
        step();
        EXPECT_EQ(s.Position(), int64_t(::lseek(fd, 0, SEEK_CUR))) << label;
    }
    EXPECT_EQ(s.Size(), 8);
}
