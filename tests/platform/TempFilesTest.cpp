/*
 * Checks that MakeTempFile makes distinct empty files starting with "DZ" in the given directory,
 * whether or not it ends in a separator, and throws for a missing one. Also checks that
 * SystemTempDir takes TMPDIR without its trailing separator and falls back to /tmp, and that
 * DiskFree gives -1 for a missing path.
 */
#include "platform/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestDir.h"
#include "platform/DiskSpace.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

using namespace sorvel;
using sorvel::test::TTestDir;

namespace {
// Sets TMPDIR for one test and restores it.
class TScopedTmpDir {
public:
    // Saves whether TMPDIR existed and its value; a null value unsets it.
    explicit TScopedTmpDir(const char* value) {
        const char* old = std::getenv("TMPDIR");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        if (value) ::setenv("TMPDIR", value, 1);
        else ::unsetenv("TMPDIR");
    }
    ~TScopedTmpDir() {
        if (m_had) ::setenv("TMPDIR", m_old.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
private:
    bool m_had;
    std::string m_old;
};
}  // namespace

TEST(TempFiles, UniqueEmptyFilesWithPrefixInTheGivenDirectory) {
    TTestDir dir;
    std::string a = MakeTempFile(dir.Path()), b = MakeTempFile(dir.Path() + "/");
    EXPECT_NE(a, b);
    for (const std::string& f : {a, b}) {
        EXPECT_EQ(ExtractFilePath(f), dir.Path() + "/");
        EXPECT_EQ(ExtractFileName(f).substr(0, 2), "DZ");
        EXPECT_EQ(FileSize(f), 0);
    }
    // A missing directory is not created: the call throws.
    EXPECT_THROW(MakeTempFile(dir / "missing"), EStreamError);
}

TEST(TempFiles, SystemDirectoryFromTmpdirElseTmp) {
    TTestDir dir;
    {
        TScopedTmpDir env((dir.Path() + "/").c_str());
        EXPECT_EQ(SystemTempDir(), dir.Path());
        // An empty directory argument means the system temporary directory.
        EXPECT_EQ(ExtractFilePath(MakeTempFile("")), dir.Path() + "/");
    }
    // env and empty share a scope and are destroyed in reverse: empty puts back the unset state it
    // found, then env restores the original.
    TScopedTmpDir env(nullptr);
    EXPECT_EQ(SystemTempDir(), "/tmp");
    TScopedTmpDir empty("");
    // An empty TMPDIR counts like an unset one.
    EXPECT_EQ(SystemTempDir(), "/tmp");
}

TEST(DiskSpace, FreeSpaceOfAnExistingPath) {
    TTestDir dir;
    EXPECT_GT(DiskFree(dir.Path()), 0);
    EXPECT_EQ(DiskFree(dir / "missing"), -1);
}
