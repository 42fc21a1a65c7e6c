// A sparse file goes into an archive without its holes being read and comes out sparse again, byte for byte,
// in both flavours.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

constexpr off_t kApparentSize = off_t(512) << 20;

// A file of kApparentSize bytes that holds data only in a few islands (the last one ends the file).
void MakeSparseFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kApparentSize), 0);
    int seed = 1;
    for (const off_t at : {off_t(0), off_t(5) << 20, (off_t(300) << 20) + 123, kApparentSize - 5000}) {
        const std::string island = SampleBytes(size_t(std::min<off_t>(70000, kApparentSize - at)), seed++);
        ASSERT_EQ(::pwrite(fd, island.data(), island.size(), at), ssize_t(island.size()));
    }
    ::close(fd);
}

// Whether the two files hold the same bytes (compared piece by piece: they are large).
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> pa(1 << 20), pb(1 << 20);
    while (fa && fb) {
        fa.read(pa.data(), std::streamsize(pa.size()));
        fb.read(pb.data(), std::streamsize(pb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(pa.begin(), pa.begin() + fa.gcount(), pb.begin())) return false;
    }
    return !fa && !fb;
}

struct stat StatOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class SparseFileTest : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SparseFileTest, RoundTripKeepsTheBytesAndTheHoles) {
    fs::create_directories(Path("src"));
    MakeSparseFile(Path("src/sparse.bin"));
    const struct stat source = StatOf(Path("src/sparse.bin"));
    if (source.st_blocks * 512 > kApparentSize / 4) GTEST_SKIP() << "this file system makes no holes";

    const std::string archive = std::string("sparse.") + GetParam();
    TCliResult r = Cli({"create", archive, "-p", "pw", "-l", "1", "-q", "-C", "src", "sparse.bin"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"extract", archive, "-p", "pw", "-q", "-o", "out"});
    ASSERT_EQ(r.Code, 0) << Explain(r);

    const struct stat copy = StatOf(Path("out/sparse.bin"));
    EXPECT_EQ(copy.st_size, source.st_size);
    // Within a few blocks of the original's room on disk (a file system may round an island up).
    EXPECT_LE(copy.st_blocks, source.st_blocks + 64) << "bytes on disk: " << copy.st_blocks * 512;
    EXPECT_TRUE(SameBytes(Path("out/sparse.bin"), Path("src/sparse.bin")));
}

INSTANTIATE_TEST_SUITE_P(Flavours, SparseFileTest, ::testing::Values("kvx", "zip"));

}  // namespace
}  // namespace sorvel::clitest
