/*
 * Tests ListDirectory and LookUpEntry on a directory holding a file, a hidden file, a plain and a
 * hidden subdirectory, a link, a pipe and a dangling link. ListDirectory returns entries in byte
 * order of name and leaves out pipes and dangling links. Each entry carries attribute bits in the
 * low half, the file mode in the high half, size, DOS time and device and inode. LookUpEntry
 * describes one path the same way.
 */
#include "platform/DirSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestDir.h"
#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"

using namespace sorvel;
using sorvel::test::TTestDir;

namespace {

// Each name is followed by one space, so an empty list gives an empty string and the order of
// entries counts in comparisons.
std::string Names(const std::vector<TSearchEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += e.Name + " ";
    return out;
}

// a.txt, .hidden, sub/, .hiddendir/, a link to a.txt, a pipe and a dangling link.
void Populate(const TTestDir& dir) {
    dir.Write("a.txt", "12345");
    dir.Write(".hidden", "x");
    ::mkdir((dir / "sub").c_str(), 0755);
    ::mkdir((dir / ".hiddendir").c_str(), 0755);
    ASSERT_EQ(::symlink("a.txt", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
}

}  // namespace

TEST(DirSearch, AttributeFilterExcludesOnlySpecialEntries) {
    TTestDir dir;
    Populate(dir);
    struct Case { uint32_t filter; const char* names; };
    const Case cases[] = {
        {0x3F, ".hidden .hiddendir a.txt link sub "},
        {faReadOnly | faArchive, "a.txt link "},        // plain files are always found
        {faDirectory | faArchive, "a.txt link sub "},
        {faHidden, ".hidden a.txt link "},
        {faHidden | faDirectory, ".hidden .hiddendir a.txt link sub "},
        {10431, ".hidden .hiddendir a.txt link sub "},  // the engine's default set
    };
    // Only the hidden and directory bits add entries. With faReadOnly|faArchive, .hidden and both
    // directories drop out, and faHidden alone still leaves out sub and .hiddendir.
    for (const Case& c : cases) EXPECT_EQ(Names(ListDirectory(dir.Path(), c.filter)), c.names) << c.filter;
}

TEST(DirSearch, EntriesCarryAttributesSizeAndTime) {
    TTestDir dir;
    Populate(dir);
    // (21<<9)|(3<<5)|4 packs 2001-03-04 into the high word, since years count from 1980.
    // (5<<11)|(6<<5)|7 packs 05:06 into the low word, with seconds counted in 2-second units, so 7
    // stands for 14 seconds.
    uint32_t when = (uint32_t((21 << 9) | (3 << 5) | 4) << 16) | uint32_t((5 << 11) | (6 << 5) | 7);
    ASSERT_TRUE(FileSetDate(dir / "a.txt", when));
    ::chmod((dir / "a.txt").c_str(), 0640);
    // A trailing slash on the directory path must not change the listing.
    auto entries = ListDirectory(dir.Path() + "/", 0x3F);
    ASSERT_EQ(entries.size(), 5u);
    // Index 2 depends on the byte order of names: .hidden, .hiddendir, a.txt, link, sub.
    const TSearchEntry& a = entries[2];
    EXPECT_EQ(a.Name, "a.txt");
    EXPECT_EQ(a.Attr & 0xFFFF, faArchive);
    // The high 16 bits hold st_mode: the regular-file type bits plus the 0640 set by chmod above.
    EXPECT_EQ(a.Attr >> 16, uint32_t(S_IFREG | 0640));
    EXPECT_EQ(a.Size, 5);
    EXPECT_EQ(a.Time, when);
    EXPECT_FALSE(a.IsLink);
    EXPECT_TRUE(entries[3].IsLink);   // link: described by its target
    EXPECT_EQ(entries[3].Size, 5);
    EXPECT_EQ(entries[1].Attr & 0xFFFF, faDirectory | faHidden);
    EXPECT_EQ(entries[1].Size, 0);
}

TEST(DirSearch, MissingDirectoryListsNothing) {
    TTestDir dir;
    EXPECT_TRUE(ListDirectory(dir / "missing", 0x3F).empty());
    // An empty directory also lists nothing, so . and .. are never reported.
    EXPECT_TRUE(ListDirectory(dir.Path(), 0x3F).empty());
}

TEST(DirSearch, LookUpEntryDescribesOnePathWithItsIdentity) {
    TTestDir dir;
    Populate(dir);
    auto entries = ListDirectory(dir.Path(), 0x3F);
    const auto file = LookUpEntry(dir / "a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Name, "a.txt");
    EXPECT_EQ(file->Attr, entries[2].Attr);
    EXPECT_EQ(file->Time, entries[2].Time);
    EXPECT_EQ(file->Size, 5);
    EXPECT_FALSE(file->IsLink);
    const auto link = LookUpEntry(dir / "link");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->IsLink);
    // A link and its target are one file.
    EXPECT_EQ(link->Device, file->Device);
    EXPECT_EQ(link->Inode, file->Inode);
    // entries[3] is link and entries[4] is sub, so entries from the listing also carry the
    // target's inode.
    EXPECT_EQ(entries[3].Inode, file->Inode);
    EXPECT_NE(entries[4].Inode, file->Inode);
    // The trailing slash is not part of the reported name.
    const auto sub = LookUpEntry(dir / "sub/");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->Name, "sub");
    EXPECT_EQ(sub->Attr & 0xFFFF, faDirectory);
    // The pipe, the dangling link, a missing path and the empty path give no entry, matching what
    // ListDirectory leaves out.
    EXPECT_FALSE(LookUpEntry(dir / "pipe"));
    EXPECT_FALSE(LookUpEntry(dir / "dangling"));
    EXPECT_FALSE(LookUpEntry(dir / "missing"));
    EXPECT_FALSE(LookUpEntry(""));
}
