/*
 * Exercises how the engine's adding picks, names and enters files: each test builds a fresh
 * TAddingSetup around a temporary tree, changes options or handlers, calls Add with masks and
 * inspects the pending items through Names, Item and Items. Covers search attributes and
 * recursion, masks with paths, absolute paths, links and the archive's own file, overwrite modes
 * and prompts, the settings given to new items, the store-file and confirm handlers, exclusions,
 * store-path modes, names that differ only in case, memory items, failures, a large directory, and
 * sources that change between search and read. The last two kinds of test commit through EndUpdate
 * and check the failure reports.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/WorkingDirectoryFixture.h"
#include "platform/DosDateTime.h"

using namespace sorvel;
using namespace sorvel::test;

using Names = std::set<std::string>;

TEST(Adding, StarDotStarTakesSubdirectoriesWithTheirTreesUnlessTheDirectoryBitIsMissing) {
    // One case: the search attribute, whether to recurse, and the names expected afterwards.
    struct TCase {
        uint16_t searchAttr;
        bool recurse;
        Names expected;
    };
    const Names files{"a.txt", "README", ".hidden"};
    const Names all{"a.txt", "README", ".hidden", "sub/", "sub/b.txt", "sub/deep/", "sub/deep/c.txt", "empty/"};
    // With 10431 the subdirectories and their trees are taken whether or not recursion is on,
    // including the empty directory; with 0x27 no directory items are entered, and recursion only
    // adds the files below.
    const TCase cases[] = {
        {10431, false, all},
        {10431, true, all},
        {0x27, false, files},
        {0x27, true, {"a.txt", "README", ".hidden", "sub/b.txt", "sub/deep/c.txt"}},
    };
    for (const TCase& c : cases) {
        TAddingSetup s;
        s.File("a.txt");
        s.File("README");
        s.File(".hidden");
        s.File("sub/b.txt");
        s.File("sub/deep/c.txt");
        s.Dir("empty");
        s.engine.Options().SetSearchAttr(c.searchAttr);
        s.engine.Options().SetRecurse(c.recurse);
        // Each case runs on a fresh setup with the same tree of three top files, two nested files
        // and one empty directory.
        s.Add({"*.*"});
        EXPECT_EQ(s.Names(), c.expected) << c.searchAttr << " " << c.recurse;
    }
}

TEST(Adding, AMaskWithAPathRecursesOnlyWithAWildcard) {
    struct TCase {
        const char* mask;
        bool recurse;
        Names expected;
    };
    // A mask with a directory part and a wildcard recurses below that directory when recursion is
    // on, and a backslash separates like a slash; a mask with no wildcard matches only its own
    // file; a bare "*.txt" walks the whole tree; "docs/b.dat" never matches, and no directory
    // items appear for these masks.
    const TCase cases[] = {
        {"docs/*.txt", true, {"docs/a.txt", "docs/sub/a.txt", "docs/sub/deeper/z.txt"}},
        {"docs\\*.txt", true, {"docs/a.txt", "docs/sub/a.txt", "docs/sub/deeper/z.txt"}},
        {"docs/*.txt", false, {"docs/a.txt"}},
        {"docs/a.txt", true, {"docs/a.txt"}},
        {"*.txt", true, {"top.txt", "docs/a.txt", "docs/sub/a.txt", "docs/sub/deeper/z.txt", "other/d.txt"}},
        {"*.txt", false, {"top.txt"}},
        {"nothing*.xyz", true, {}},
    };
    for (const TCase& c : cases) {
        TAddingSetup s;
        s.File("top.txt");
        s.File("docs/a.txt");
        s.File("docs/b.dat");
        s.File("docs/sub/a.txt");
        s.File("docs/sub/deeper/z.txt");
        s.File("other/d.txt");
        s.engine.Options().SetRecurse(c.recurse);
        s.Add({c.mask});
        EXPECT_EQ(s.Names(), c.expected) << c.mask << " " << c.recurse;
    }
}

TEST(Adding, AbsoluteMasksReachOutsideBaseDirAndBackslashMasksStayBelowIt) {
    TAddingSetup s;
    TTestDir elsewhere;
    const std::string outside = elsewhere.Write("outside.txt", "x");
    s.File("sub/x.txt");
    s.File("x.txt");
    // An absolute path outside the base directory, and a backslash mask with a leading separator,
    // which stays below the base.
    s.Add({outside, "\\sub\\x.txt"});
    // spRelativePath keeps a file outside the base with its absolute path, without the leading "/".
    EXPECT_EQ(s.Names(), (Names{outside.substr(1), "sub/x.txt"}));
    // The item outside the base reads from the absolute path itself.
    EXPECT_EQ(s.Item(outside.substr(1)).Work().SourceFileName, outside);
    EXPECT_EQ(s.Item("sub/x.txt").Work().SourceFileName, s.tree / "sub/x.txt");
}

TEST(Adding, TheArchiveNeverAddsItselfNotEvenThroughALink) {
    TAddingSetup s;
    // A new archive gets its name when it is first committed or closed: here it is there from the start.
    s.engine.CloseArchive();
    s.engine.OpenArchive();
    // With the base set to the archive's own directory, the archive file is one of the candidates.
    s.engine.SetBaseDir(s.archiveDir.Path());
    s.archiveDir.Write("kept.txt", "k");
    // alias.bin is a link whose target is the archive file.
    std::filesystem::create_symlink(s.archive, s.archiveDir / "alias.bin");
    s.engine.Options().SetStorePath(spNoPath);
    // Followed, the link would be the archive itself: it is left out.
    s.engine.Options().SetFollowLinks(true);
    // With links followed, both the archive and the link that resolves to it are left out; only
    // kept.txt is entered.
    s.Add({"*.*"});
    EXPECT_EQ(s.Names(), (Names{"kept.txt"}));
    // Naming the archive directly, or by a mask matching its extension, adds nothing either.
    s.Add({"*.kvx", s.archive});
    EXPECT_EQ(s.Names(), (Names{"kept.txt"}));
    // Kept as a link (the default), it holds only its text, never the archive's bytes.
    s.engine.Options().SetFollowLinks(false);
    s.Add({"*.*"});
    // Now the link is entered, as a link item.
    EXPECT_EQ(s.Names(), (Names{"kept.txt", "alias.bin"}));
    EXPECT_TRUE(s.Item("alias.bin").IsSymbolicLink());
}

TEST(Adding, OverwriteModesDecideAboutAnExistingName) {
    struct TCase {
        TDZVOverwriteMode mode;
        int secondYear;  // the file's date when it is added the second time (first time: 2010)
        bool replaced;
    };
    // omIfNewer replaces only for a strictly later date and omIfOlder only for a strictly earlier
    // one; the same date keeps the item in both modes.
    const TCase cases[] = {
        {omAlways, 2005, true},  {omNever, 2020, false},   {omIfNewer, 2020, true},
        {omIfNewer, 2010, false}, {omIfNewer, 2005, false}, {omIfOlder, 2005, true},
        {omIfOlder, 2010, false},
    };
    for (const TCase& c : cases) {
        TAddingSetup s;
        const std::string path = s.File("f.txt", "one");
        SetFileTime(path, 2010, 6, 1, 12);
        s.Add({"f.txt"});
        ASSERT_EQ(s.Item("f.txt").Operation, poAdd);
        // The first add's stored time, to compare with after the second add.
        const uint32_t firstTime = DosTime(s.Item("f.txt"));

        SetFileTime(path, c.secondYear, 6, 1, 12);
        s.engine.Options().SetOverwriteMode(c.mode);
        s.Add({"F.TXT"});  // the same name in other letters: stored names compare without case
        // Whatever the mode, the second add must not create a second item for the same name.
        ASSERT_EQ(s.Items().Count(), 1) << int(c.mode) << " " << c.secondYear;
        const TDirItem& item = s.Item("f.txt");
        // A replaced item turns into poUpdate; one that is kept stays the poAdd from the first
        // add.
        EXPECT_EQ(item.Operation, c.replaced ? poUpdate : poAdd) << int(c.mode) << " " << c.secondYear;
        // The stored time changes only when the item is replaced by a file of another year:
        // omAlways with 2005 changes it, while no case replaces with the same year.
        EXPECT_EQ(DosTime(item) != firstTime, c.replaced && c.secondYear != 2010);
    }
}

TEST(Adding, PromptModeAsksWithTheFileAndTheStoredName) {
    TAddingSetup s;
    s.File("f.txt");
    s.File("g.txt");
    s.Add({"*.txt"});
    s.engine.Options().SetOverwriteMode(omPrompt);
    std::vector<std::string> asked;
    // The handler gets the full source path and the stored name, and here says yes only for g.txt.
    s.engine.OnConfirmOverwrite = [&](TBaseArchiver&, const std::string& source, std::string& dest, bool& confirm) {
        asked.push_back(source + " -> " + dest);
        confirm = dest == "g.txt";
    };
    s.Add({"*.txt"});
    // Asked once per existing name, in the order f.txt, then g.txt.
    EXPECT_EQ(asked, (std::vector<std::string>{s.tree / "f.txt -> f.txt", s.tree / "g.txt -> g.txt"}));
    EXPECT_EQ(s.Item("f.txt").Operation, poAdd);
    EXPECT_EQ(s.Item("g.txt").Operation, poUpdate);

    // Without a handler nobody can say yes: the existing item stays.
    s.engine.OnConfirmOverwrite = nullptr;
    // With no handler the answer stays no, so f.txt is not replaced.
    s.Add({"f.txt"});
    EXPECT_EQ(s.Item("f.txt").Operation, poAdd);
}

TEST(Adding, NewItemsGetTheEngineSettingsAndNoCompressionMasksStoreWithoutCodec) {
    TAddingSetup s;
    const std::string zip = s.File("x.zip", "z");
    SetFileTime(zip, 2015, 3, 4, 10);
    s.File("y.txt", "t");
    s.File("docs/keep.txt");
    s.engine.SetCompressionMode(5);
    s.engine.SetPassword("pw");
    // "*.zip" matches files, while "docs" matches only the directory of that name.
    s.engine.SetNoCompressionMasks({"*.zip", "docs"});
    s.Add({"*.*"});

    const TDirItem& stored = s.Item("x.zip");
    EXPECT_EQ(stored.Method, kMethodStored);
    EXPECT_EQ(stored.ItemCompressionMode, 0);
    // The new item's DOS time equals the file's modification time.
    EXPECT_EQ(DosTime(stored), *FileAge(zip));
    const TDirItem& packed = s.Item("y.txt");
    EXPECT_EQ(packed.Method, s.engine.MethodCode());
    EXPECT_NE(packed.Method, kMethodStored);
    EXPECT_EQ(packed.ItemCompressionMode, 5);
    EXPECT_TRUE(packed.IsNew);
    EXPECT_EQ(packed.Work().Password, "pw");
    EXPECT_EQ(packed.Flags & kFlagEncrypted, kFlagEncrypted);
    EXPECT_EQ(packed.Signature, kNativeCentralSignature);
    EXPECT_EQ(packed.VersionNeeded, kNativeItemVersion);
    // A new item holds 0xFFFFFFFF as its CRC and 0 as its compressed size before any commit.
    EXPECT_EQ(packed.Crc32, 0xFFFFFFFFu);
    EXPECT_EQ(packed.CompressedSize, 0u);
    // 5 is the length of "y.txt".
    EXPECT_EQ(packed.FileNameLength, 5);
    // Only the low 16 bits of the external attributes are compared with kAttrArchive.
    EXPECT_EQ(packed.ExternalAttributes & 0xFFFF, kAttrArchive);
    EXPECT_EQ(packed.Work().SourceFileName, s.tree / "y.txt");
    EXPECT_EQ(packed.Operation, poAdd);
    // -1 marks an item with no snapshot entry behind it.
    EXPECT_EQ(packed.SnapshotIndex, -1);
    // "docs" as a no-compression mask names the directory, not the files in it.
    const TDirItem& directory = s.Item("docs/");
    EXPECT_EQ(directory.ItemCompressionMode, 0);
    EXPECT_EQ(directory.Method, kMethodStored);
    EXPECT_TRUE(directory.IsDirectory());
    // The file inside the no-compression directory still gets mode 5.
    EXPECT_EQ(s.Item("docs/keep.txt").ItemCompressionMode, 5);
}

TEST(Adding, StoreFileHandlerRenamesCommentsAndCanSkip) {
    TAddingSetup s;
    s.File("a.txt");
    s.File("skip.txt");
    s.File("sub/c.txt");
    std::vector<std::string> seen;
    // The handler sees each stored name and may change the name, attributes and comment; an
    // emptied name drops the file.
    s.engine.OnStoreFile = [&](TBaseArchiver&, std::string& name, uint32_t& attr, std::string& comment) {
        seen.push_back(name);
        if (name == "a.txt") {
            // The backslash becomes a slash, giving "b/a.txt" of length 7.
            name = "b\\a.txt";
            attr |= kAttrReadOnly;
            comment = "moved";
        }
        if (name == "skip.txt") name.clear();
    };
    s.engine.Options().SetSearchAttr(0x27);
    s.Add({"*.txt"});
    EXPECT_EQ(s.Names(), (Names{"b/a.txt", "sub/c.txt"}));
    // The handler is called with the names as found, in the order a.txt, skip.txt, sub/c.txt,
    // before any change.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "skip.txt", "sub/c.txt"}));
    const TDirItem& moved = s.Item("b/a.txt");
    EXPECT_EQ(moved.Comment, "moved");
    EXPECT_EQ(moved.ExternalAttributes & kAttrReadOnly, kAttrReadOnly);
    EXPECT_EQ(moved.FileNameLength, 7);
}

TEST(Adding, ConfirmProcessFileGetsFullPathsAndMaySkip) {
    TAddingSetup s;
    s.File("a.txt");
    s.File("sub/b.txt");
    std::vector<std::string> asked;
    // Paths are full, and the directory comes with a trailing slash before its files; refusing
    // b.txt still leaves "sub/" entered.
    s.engine.OnConfirmProcessFile = [&](TBaseArchiver&, const std::string& name, TDZVProcessOperation op, bool& confirm) {
        EXPECT_EQ(op, poAdd);
        asked.push_back(name);
        confirm = name.find("b.txt") == std::string::npos;
    };
    s.Add({"*.*"});
    EXPECT_EQ(asked, (std::vector<std::string>{s.tree / "a.txt", s.tree / "sub/", s.tree / "sub/b.txt"}));
    EXPECT_EQ(s.Names(), (Names{"a.txt", "sub/"}));
}

TEST(Adding, ExclusionsByNameAnywhereAndByPathBelowBaseDir) {
    TAddingSetup s;
    s.File("a.txt");
    s.File("a.bak");
    s.File("deep/x.bak");
    s.File("deep/x.txt");
    s.File("tmp/t.txt");
    s.File("tmp/inner/u.txt");
    s.engine.SetExclusionMasks({"*.bak", "tmp/*"});
    s.Add({"*.*"});
    // "tmp/*" keeps to tmp: files of other directories are not touched by it.
    EXPECT_EQ(s.Names(), (Names{"a.txt", "deep/", "deep/x.txt"}));
}

TEST(Adding, StorePathModesFormTheStoredNames) {
    struct TCase {
        TDZVStorePathMode mode;
        std::string expected;
    };
    // One setup serves all three cases; CancelUpdate drops the previous case's pending items
    // before each Add.
    TAddingSetup probe;
    const TCase cases[] = {{spNoPath, "b.txt"}, {spRelativePath, "sub/b.txt"},
                           {spFullPath, (probe.tree / "sub/b.txt").substr(1)}};
    probe.File("sub/b.txt");
    for (const TCase& c : cases) {
        probe.engine.CancelUpdate();
        probe.engine.Options().SetStorePath(c.mode);
        probe.engine.Options().SetSearchAttr(0x27);
        probe.Add({"*.txt"});
        EXPECT_EQ(probe.Names(), (Names{c.expected}));
    }
}

TEST(Adding, LinksAreStoredAsLinksOrFollowedToFilesOnRequest) {
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        TAddingSetup s;
        s.engine.Options().SetFollowLinks(follow);
        s.File("real.txt", "data");
        s.File("sub/inner.txt");
        std::filesystem::create_symlink(s.tree / "real.txt", s.tree / "link.txt");
        // A directory link back to the tree itself, a link to nothing, and a link to itself.
        std::filesystem::create_directory_symlink(s.tree.Path(), s.tree / "sub/loop");
        std::filesystem::create_symlink("missing", s.tree / "dangling.txt");
        std::filesystem::create_symlink("self", s.tree / "self");
        s.Add({"*.*"});
        // Nothing is left out; the link to a directory is never walked into.
        EXPECT_EQ(s.Names(), (Names{"real.txt", "link.txt", "sub/", "sub/inner.txt", "sub/loop", "dangling.txt", "self"}));
        // link.txt, which leads to a file, is stored as a link only when links are not followed.
        EXPECT_EQ(s.Item("link.txt").IsSymbolicLink(), !follow);
        if (follow) {
            EXPECT_EQ(s.Item("link.txt").Work().SourceFileName, s.tree / "link.txt");
        }
        // Links that do not lead to a file stay links even when links are followed, each holding
        // its target's text.
        for (const auto& [name, text] : {std::pair<std::string, std::string>{"sub/loop", s.tree.Path()},
                                         {"dangling.txt", "missing"}, {"self", "self"}}) {
            const TDirItem& link = s.Item(name);
            EXPECT_TRUE(link.IsSymbolicLink()) << name;
            EXPECT_FALSE(link.IsDirectory()) << name;
            ASSERT_TRUE(link.Work().SourceStream) << name;
            // A link item's source is a TMemoryStream holding the target path as written.
            const auto& bytes = static_cast<const TMemoryStream&>(*link.Work().SourceStream).Data();
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << name;
        }
    }
}

TEST(Adding, FilesThatVanishOrShrinkWhileAddedAreReportedAndTheRestIsStored) {
    TAddingSetup s;
    s.File("stays.txt", "kept");
    s.File("gone.txt", "soon gone");
    s.File("shrinks.bin", std::string(3 << 20, 'x'));
    s.engine.SetThreads(1);  // no reading ahead: the file is read while its item is written
    bool cut = false;
    s.engine.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double, TDZVProcessOperation,
                                  TDZVProgressPhase phase, bool&) {
        // Cut only once, at the first processing report for shrinks.bin: 3 MiB down to 10 bytes.
        if (!cut && phase == ppProcess && name.find("shrinks.bin") != std::string::npos) {
            std::filesystem::resize_file(s.tree / "shrinks.bin", 10);
            cut = true;
        }
    };
    std::vector<std::string> reports;
    s.engine.OnProcessFileFailure = [&](TBaseArchiver&, const std::string&, TDZVProcessOperation, int native, int,
                                        const std::string& message, TDZVAction& action) {
        EXPECT_EQ(native, 33);
        EXPECT_EQ(action, fxaIgnore);  // the default answer for an item left out
        reports.push_back(message);
    };
    s.Add({"*.*"});
    // gone.txt is removed after the search but before the commit reads it.
    std::filesystem::remove(s.tree / "gone.txt");
    s.engine.EndUpdate();
    // One report each for the shrunk file and the vanished one.
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string& r : reports) EXPECT_NE(r.find("changed while being read"), std::string::npos) << r;
    // Both changed files are left out of the archive, and the unchanged one is stored.
    EXPECT_EQ(s.Names(), (Names{"stays.txt"}));
}

TEST(Adding, NamesThatDifferOnlyInCaseAreDifferentItems) {
    TAddingSetup s;
    s.File("README", "upper");
    s.File("readme", "lower");
    s.File("docs/Notes.txt");
    s.File("docs/notes.TXT");
    s.Add({"*.*"});
    // Five separate items; no name absorbs another that differs only in case.
    EXPECT_EQ(s.Names(), (Names{"README", "readme", "docs/", "docs/Notes.txt", "docs/notes.TXT"}));
    // Adding again replaces each item by its own file only.
    s.Add({"*.*"});
    EXPECT_EQ(s.Items().Count(), 5);
    int32_t index = -1;
    // FindByExactName keeps case, so "ReadMe" is not found by it.
    ASSERT_TRUE(s.Items().FindByExactName("readme", index));
    EXPECT_EQ(s.Items().ItemPtr(index).Work().SourceFileName, s.tree / "readme");
    ASSERT_TRUE(s.Items().FindByExactName("README", index));
    EXPECT_EQ(s.Items().ItemPtr(index).Work().SourceFileName, s.tree / "README");
    EXPECT_FALSE(s.Items().FindByExactName("ReadMe", index));
    EXPECT_TRUE(s.Items().FindByName("ReadMe", index));  // the case-insensitive look-up stays for those who ask
}

TEST(Adding, AddFromStringEntersAMemoryItemWhateverLiesOnDisk) {
    TAddingSetup s;
    s.Dir("docs");  // a directory of the same name must not make the item a directory
    s.engine.SetPassword("pw");
    s.engine.BeginUpdate();
    // An item named "docs" with empty contents, which must not become a directory although one of
    // that name is on disk.
    s.engine.AddFromString("docs", "");
    // The backslash in the name becomes a slash: "notes/today.txt".
    s.engine.AddFromString("notes\\today.txt", "hello");
    const TDirItem& empty = s.Item("docs");
    EXPECT_FALSE(empty.IsDirectory());
    EXPECT_EQ(empty.ExternalAttributes, kAttrArchive);
    EXPECT_TRUE(empty.Work().OwnsSourceStream);
    ASSERT_TRUE(empty.Work().SourceStream);
    // The item owns its memory stream, which for empty text has size 0.
    EXPECT_EQ(empty.Work().SourceStream->Size(), 0);
    EXPECT_EQ(empty.Flags & kFlagEncrypted, kFlagEncrypted);
    EXPECT_EQ(empty.Operation, poAdd);
    const TDirItem& text = s.Item("notes/today.txt");
    ASSERT_TRUE(text.Work().SourceStream);
    EXPECT_EQ(text.Work().SourceStream->Size(), 5);
    // The source stream starts at position 0.
    EXPECT_EQ(text.Work().SourceStreamPosition, 0);

    // omNever keeps the item: no stream is made.
    s.engine.Options().SetOverwriteMode(omNever);
    s.engine.AddFromString("docs", "other");
    // omNever keeps the first, empty stream.
    EXPECT_EQ(s.Item("docs").Work().SourceStream->Size(), 0);
    s.engine.Options().SetOverwriteMode(omAlways);
    s.engine.AddFromString("docs", "other");
    EXPECT_EQ(s.Item("docs").Work().SourceStream->Size(), 5);
    // Replaced under omAlways: the new 5-byte stream and poUpdate.
    EXPECT_EQ(s.Item("docs").Operation, poUpdate);
    // Another case is another name: a new item beside the first.
    const int32_t before = s.Items().Count();
    s.engine.AddFromString("DOCS", "third");
    EXPECT_EQ(s.Items().Count(), before + 1);
}

TEST(Adding, FailuresCancelTheUpdateAndPreconditionsRaise) {
    TAddingSetup s;
    s.File("a.txt");
    std::string stars;
    // A mask of 31 "*a" pairs makes AddFiles throw; the open update is cancelled with it, so even
    // the earlier memory item is gone.
    for (int i = 0; i < 31; ++i) stars += "*a";
    s.engine.BeginUpdate();
    s.engine.AddFromString("kept-until-failure", "x");
    s.engine.SetFileMasks({"a.txt", stars});
    EXPECT_THROW(s.engine.AddFiles(), EDZVPlainError);
    EXPECT_EQ(s.engine.UpdateCount(), 0);
    EXPECT_EQ(s.Items().Count(), 0);

    s.engine.CloseArchive();
    // The unary plus turns each lambda into a function pointer, so both share one type in the
    // initializer list; with the archive closed, each must throw EDZVException with native error
    // 13.
    for (auto op : {+[](TBaseArchiver& e) { e.AddFiles(); }, +[](TBaseArchiver& e) { e.AddFromString("a", "b"); }}) {
        try {
            op(s.engine);
            ADD_FAILURE();
        } catch (const EDZVException& e) {
            EXPECT_EQ(e.NativeError(), 13);
        }
    }
}

TEST(Adding, ManyFilesIntoManyItemsStaysFast) {
    // 20,000 names into an archive of 20,000 items: a look-up by comparison with every item would take
    // 400 million comparisons; the name index makes it a few ten thousand.
    TAddingSetup s;
    constexpr int kCount = 20000;
    s.engine.BeginUpdate();
    for (int i = 0; i < kCount; ++i) {
        TDirItem item;
        item.FileName = "old/" + std::to_string(i) + ".txt";
        // 20000 items entered straight into the directory, with no files behind them.
        s.Items().Add(item);
    }
    for (int i = 0; i < kCount; ++i) s.File("new/" + std::to_string(i) + ".txt");
    // One new file has the same name as an existing item, old/7.txt.
    s.File("old/7.txt");
    s.engine.Options().SetSearchAttr(0x27);
    s.Add({"*.txt"});
    // 20000 old items plus 20000 new ones: old/7.txt replaced its item instead of adding a
    // duplicate.
    EXPECT_EQ(s.Items().Count(), 2 * kCount);
    EXPECT_EQ(s.Item("old/7.txt").Operation, poUpdate);
}

// Files replaced between the search and the read (by a link to someone's private file, a FIFO, another file)
// are reported and not read; the run goes on, with one thread and with files read ahead.
TEST(Adding, SourcesSwappedAfterTheSearchAreReportedAndNotRead) {
    // Each run is done once reading files in line and once with a second thread reading ahead.
    for (int threads : {1, 2}) {
        TAddingSetup s;
        s.File("stays.txt", "kept");
        s.File("zzz.txt", "plain");
        s.File("fifo.txt", "plain");
        s.File("other.txt", "plain");
        const std::string secret = "the victim's private bytes";
        // The private file lies outside the archived tree, in the archive's directory.
        const std::string victim = s.archiveDir / "private";
        std::ofstream(victim) << secret;
        s.engine.SetThreads(threads);
        std::vector<std::string> reports;
        s.engine.OnProcessFileFailure = [&](TBaseArchiver&, const std::string&, TDZVProcessOperation, int, int,
                                            const std::string& message, TDZVAction&) { reports.push_back(message); };
        // The search happens here, before any file is swapped.
        s.Add({"*.*"});
        // The link is planted by another account that may write in the archived directory, where there is one.
        if (::geteuid() == 0 && std::filesystem::exists("/usr/bin/setpriv")) {
            ASSERT_EQ(::chmod(s.tree.Path().c_str(), 0777), 0);
            const std::string swap = "cd '" + s.tree.Path() + "' && /usr/bin/setpriv --reuid=65534 --regid=65534 "
                                     "--clear-groups sh -c 'rm zzz.txt && ln -s " + victim + " zzz.txt'";
            ASSERT_EQ(std::system(swap.c_str()), 0);
        } else {
            std::cout << "[          ] no second account to swap as: swapped by this one\n";
            std::filesystem::remove(s.tree / "zzz.txt");
            std::filesystem::create_symlink(victim, s.tree / "zzz.txt");
        }
        // fifo.txt turns into a FIFO, and other.txt is replaced by another file through a rename.
        std::filesystem::remove(s.tree / "fifo.txt");
        ASSERT_EQ(::mkfifo((s.tree / "fifo.txt").c_str(), 0600), 0);
        std::ofstream(s.tree / "other.new") << "swapped";
        std::filesystem::rename(s.tree / "other.new", s.tree / "other.txt");
        s.engine.EndUpdate();  // a FIFO read would hang here
        // Exactly three reports, one each for zzz.txt, fifo.txt and other.txt, with either thread
        // count.
        ASSERT_EQ(reports.size(), 3u) << threads;
        for (const std::string& r : reports) EXPECT_NE(r.find("was replaced after it was found"), std::string::npos) << r;
        EXPECT_EQ(s.Names(), (Names{"stays.txt"})) << threads;
        // The private file's bytes must not appear anywhere in the written archive.
        EXPECT_EQ(ReadAll(s.archive).find(secret), std::string::npos);
    }
}
