/*
 * Table tests for the two mask functions that work against a base directory. ResolveMask sorts a
 * mask into plain, base-relative or given-as-is and returns the normalised path, and
 * FileMatchesMask decides whether a file or directory path falls under a mask. The last test
 * checks that an over-complex mask raises EDZVPlainError.
 */
#include <gtest/gtest.h>

#include "engine/DiskMasks.h"
#include "format/Errors.h"

using namespace sorvel;

TEST(DiskMasks, ResolveMaskByKindOfMask) {
    struct TCase {
        const char* mask;
        const char* path;
        bool plain;
        bool asGiven;
    };
    const TCase cases[] = {
        {"*.txt", "/base/dir/*.txt", true, false},
        {"docs\\*.txt", "/base/dir/docs/*.txt", true, false},
        {"a:b.txt", "/base/dir/a:b.txt", true, false},  // ":" is an ordinary character
        {"\\", "/base/dir", false, false},
        {"\\sub\\x.txt", "/base/dir/sub/x.txt", false, false},
        {"/etc/hosts", "/etc/hosts", false, true},
        {"/etc/./x/../*.conf", "/etc/*.conf", false, true},
        {"\\\\server\\share\\f.txt", "/server/share/f.txt", false, true},
        {"../up/*.txt", "/base/up/*.txt", false, true},
        {"..\\up.txt", "/base/up.txt", false, true},
        {"", "", false, false},
    };
    for (const TCase& c : cases) {
        const TResolvedMask r = ResolveMask(c.mask, "/base/dir");
        EXPECT_EQ(r.Path, c.path) << c.mask;
        EXPECT_EQ(r.Plain, c.plain) << c.mask;
        EXPECT_EQ(r.AsGiven, c.asGiven) << c.mask;
    }
}

TEST(DiskMasks, FileMatchesMaskTable) {
    struct TCase {
        const char* file;
        const char* mask;
        bool isDir;
        bool matches;
    };
    const TCase cases[] = {
        {"/b/any/thing", "*.*", false, true},
        {"/b/a.BAK", "*.bak", false, true},
        {"/b/deep/er/a.bak", "*.bak", false, true},  // a name mask matches at any depth
        {"/b/a.bak.txt", "*.bak", false, false},
        {"/b/Makefile", "*.*", false, true},
        {"/b/Makefile", "*.", false, true},           // names without a dot end in an implied one
        {"/b/a.txt", "*.", false, false},
        {"/b/tmp/", "tmp", true, true},               // a directory: both get a separator
        {"/b/sub/tmp/", "tmp", true, false},
        {"/b/tmp/", "tmp/*", true, true},
        {"/b/tmp/x/y.txt", "tmp/*", false, true},
        {"/b/other/y.txt", "tmp/*", false, false},     // the relative path, not just the name
        {"/b/docs/a.txt", "docs\\*.txt", false, true},
        {"/b/x.tmp/", "*.tmp", true, true},
        {"/b/a.kvx", "/b/a.kvx", false, true},
        {"/b/A.KVX", "/B/a.kvx", false, true},         // letters compare without ASCII case
        {"/c/a.kvx", "/b/a.kvx", false, false},
        {"/b/sub/a.kvx", "/b/a.kvx", false, false},
        {"/b/sub/deep/f", "/b/sub/*.*", false, true},   // "<dir>/*.*" takes the whole tree below <dir>
        {"/b/subway/f", "/b/sub/*.*", false, false},
        {"/b/sub/f.txt", "/b/sub/*.doc", false, false},
        {"/b/sub/f.txt", "\\sub\\*.txt", false, true},
        {"/b/f.txt", "", false, false},
    };
    // Every case uses "/b" as the base, which the base-relative masks such as "\\sub\\*.txt"
    // resolve against.
    for (const TCase& c : cases)
        EXPECT_EQ(FileMatchesMask(c.file, c.mask, c.isDir, "/b"), c.matches) << c.file << " " << c.mask;
}

TEST(DiskMasks, AnInvalidMaskRaisesThePlainError) {
    std::string stars;
    // Makes 31 "*x" pairs, a 62-character mask with 31 wildcards.
    for (int i = 0; i < 31; ++i) stars += "*x";
    EXPECT_THROW(FileMatchesMask("/b/f", stars, false, "/b"), EDZVPlainError);
}
