#include "platform/HandleStream.h"

#include <fcntl.h>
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
