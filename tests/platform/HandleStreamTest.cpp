#include "platform/HandleStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Zeros written in pieces that do not follow the blocks still become holes, the data around them stay, and
// a sparse read gives back every byte, the holes' zeros included, in pieces of any size.
TEST(HandleStream, ZerosBecomeHolesAndHolesReadAsZeros) {
    TTestDir dir;
    const auto path = dir / "sparse";
    std::vector<uint8_t> expected;
    auto piece = [&](size_t n, uint8_t value) { expected.insert(expected.end(), n, value); };
    piece(1000, 7);        // data in the first block
    piece(3u << 20, 0);    // megabytes of zeros, starting and ending inside blocks
    piece(5000, 9);        // an island
    piece(1u << 20, 0);    // zeros up to the end
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        THandleStream out(fd, "sparse");
        out.WriteZerosAsHoles();
        const size_t pieces[] = {1, 4095, 12289, 65536, 1000003};
        for (size_t at = 0, k = 0; at < expected.size(); ++k) {
            const size_t n = std::min(pieces[k % 5], expected.size() - at);
            ASSERT_EQ(out.Write(expected.data() + at, n), n);
            at += n;
        }
        EXPECT_EQ(out.Size(), int64_t(expected.size()));
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, off_t(expected.size()));
    EXPECT_LE(st.st_blocks * 512, 64 * 1024) << "the zeros were written";

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    THandleStream in(fd, "sparse", false);
    in.ReadHolesAsZeros();
    std::vector<uint8_t> back(expected.size() + 10, 0xAA);
    size_t got = 0;
    for (size_t k = 0;; ++k) {
        const size_t n = in.Read(back.data() + got, std::min<size_t>(k % 2 ? 777 : 300000, back.size() - got));
        if (n == 0) break;
        got += n;
    }
    ASSERT_EQ(got, expected.size());
    back.resize(got);
    EXPECT_TRUE(back == expected);
}
