/*
 * Checks the engine's extraction against archives written by the fixture's Open: contents, implied
 * directories, modes and DOS dates, the option flags, the overwrite modes, choice by index, the
 * rename and overwrite handlers, and the failures an item may meet. Each test writes and opens an
 * archive, sets options or handlers on engine, runs an extraction, then inspects the tree under
 * out and the failures the fixture's handler recorded while ignoring each one. Several failure
 * tests also prove that a file already at the target survives the failed item and that no
 * temporary file is left.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "engine/ExtractTestSupport.h"
#include "platform/DosDateTime.h"
#include "platform/FaultInjection.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Returns the native error of the EDZVException the call throws, or -1 when it returns normally;
// any other exception passes through.
int NativeErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDZVException& e) {
        return e.NativeError();
    }
    return -1;
}

// The default attributes put the archive bit in the low half and a POSIX mode in the high half:
// 0100644 is a regular file with rw-r--r--.
TTestItem FileItem(const std::string& name, const std::string& data, uint32_t attributes = kAttrArchive | (0100644u << 16)) {
    TTestItem item;
    item.Name = name;
    item.Data = data;
    item.Attributes = attributes;
    return item;
}

}  // namespace

TEST_F(ExtractionTest, WritesContentDirectoriesModesAndDates) {
    std::string binary;
    // 70000 bytes of varying values, more than 65535, so a binary file past 64 KiB must survive
    // byte for byte.
    for (int i = 0; i < 70000; ++i) binary += char(i * 7 + (i >> 8));
    TTestItem older = FileItem("docs/old.txt", "older");
    // A date word in the high half with year field 20, month 1 and day 2, and a time word in the
    // low half with hour 3, minute 4 and seconds field 5, which DOS counts in two-second steps.
    older.DosDateTime = (uint32_t((20 << 9) | (1 << 5) | 2) << 16) | ((3 << 11) | (4 << 5) | 5);
    // Two directory items, one also implied by docs/a.txt and one holding only another empty
    // directory, next to an empty file.
    Open({FileItem("docs/a.txt", "alpha"), FileItem("bin/tool", binary, kAttrArchive | (0100755u << 16)),
          FileItem("docs/ro.txt", "frozen", kAttrArchive | kAttrReadOnly | (0100644u << 16)),
          FileItem("winro.txt", "no posix bits", kAttrArchive | kAttrReadOnly), FileItem("empty", ""),
          DirectoryItem("docs/"), DirectoryItem("nothing/inside/"), older});
    engine.ExtractFiles();

    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"bin/", "bin/tool", "docs/", "docs/a.txt", "docs/old.txt",
                                                    "docs/ro.txt", "empty", "nothing/", "nothing/inside/",
                                                    "winro.txt"}));
    EXPECT_EQ(ReadAll(out + "/docs/a.txt"), "alpha");
    EXPECT_EQ(ReadAll(out + "/bin/tool"), binary);
    EXPECT_EQ(ReadAll(out + "/empty"), "");
    EXPECT_EQ(Permissions(out + "/bin/tool"), 0755u);   // executables stay executable
    EXPECT_EQ(Permissions(out + "/docs/a.txt"), 0644u);
    EXPECT_EQ(Permissions(out + "/docs/ro.txt"), 0444u);  // the read-only bit clears every write permission
    // With no mode stored only the read-only bit is known, so only the write bits are checked.
    EXPECT_EQ(Permissions(out + "/winro.txt") & 0222u, 0u);
    // Items written without a date carry kTestDosDate, and the file's time equals its conversion.
    EXPECT_EQ(ModificationTime(out + "/docs/a.txt"), DosToDateTime(kTestDosDate));
    EXPECT_EQ(ModificationTime(out + "/docs/old.txt"), DosToDateTime(older.DosDateTime));
    EXPECT_EQ(ModificationTime(out + "/bin/tool"), DosToDateTime(kTestDosDate));
}

TEST_F(ExtractionTest, WithoutSetAttributesFilesKeepTheDefaultMode) {
    // The stored mode 0400 and the read-only bit would both take away the owner's write
    // permission.
    Open({FileItem("ro.txt", "x", kAttrArchive | kAttrReadOnly | (0100400u << 16))});
    engine.Options().SetSetAttributes(false);
    engine.ExtractFiles();
    EXPECT_NE(Permissions(out + "/ro.txt") & 0200u, 0u);
    EXPECT_EQ(ModificationTime(out + "/ro.txt"), DosToDateTime(kTestDosDate));
}

TEST_F(ExtractionTest, CreateDirsOffFlattensIntoTheTarget) {
    // Both files become a.txt once paths are dropped, and the directory item yields nothing at
    // all.
    Open({FileItem("docs/a.txt", "first"), FileItem("old/a.txt", "second"), DirectoryItem("empty/")});
    engine.Options().SetCreateDirs(false);
    // The target must exist beforehand, since without CreateDirs a missing target fails the item.
    ForceDirectories(out);
    engine.Options().SetOverwriteMode(omNever);  // the second meets the first as an existing file
    engine.ExtractFiles();
    EXPECT_EQ(Tree(out), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadAll(out + "/a.txt"), "first");

    DeleteFile(out + "/a.txt");
    engine.Options().SetOverwriteMode(omAlways);
    engine.ExtractFiles();
    EXPECT_EQ(Tree(out), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadAll(out + "/a.txt"), "second");
    EXPECT_TRUE(failures.empty());
}

TEST_F(ExtractionTest, MissingTargetWithoutCreateDirsFailsTheItem) {
    Open({FileItem("a.txt", "x")});
    engine.Options().SetCreateDirs(false);
    engine.ExtractFiles();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].NativeError, 19);
    EXPECT_FALSE(DirectoryExists(out));
}

TEST_F(ExtractionTest, OverwriteModesCompareDosDates) {
    struct Case {
        TDZVOverwriteMode Mode;
        int ExistingAgeSeconds;  // existing file's time relative to the item's (positive: newer)
        bool Replaced;
    };
    // Equal times replace under neither omIfNewer nor omIfOlder; omIfNewer replaces only when the
    // existing file is an hour older, omIfOlder only when it is an hour newer.
    const Case cases[] = {
        {omAlways, 0, true},    {omNever, -3600, false}, {omIfNewer, 0, false}, {omIfNewer, -3600, true},
        {omIfNewer, 3600, false}, {omIfOlder, 0, false}, {omIfOlder, 3600, true}, {omIfOlder, -3600, false},
    };
    Open({FileItem("a.txt", "new")});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.Mode) << " age " << c.ExistingAgeSeconds);
        ForceDirectories(out);
        dir.Write("out/a.txt", "old");
        // The time goes through DateTimeToDos so both sides share the DOS two-second resolution; a
        // 3600-second shift stays exact.
        ASSERT_TRUE(FileSetDate(out + "/a.txt", DateTimeToDos(DosToDateTime(kTestDosDate) + c.ExistingAgeSeconds)));
        engine.Options().SetOverwriteMode(c.Mode);
        engine.ExtractFiles();
        EXPECT_EQ(ReadAll(out + "/a.txt"), c.Replaced ? "new" : "old");
        EXPECT_EQ(Tree(out), std::vector<std::string>{"a.txt"});  // never a temporary file left behind
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(ExtractionTest, ReadOnlyItemIsSkippedOverItselfWithoutReplaceReadOnly) {
    // The first extraction leaves ro.txt read-only at 0444 on disk.
    Open({FileItem("ro.txt", "first", kAttrArchive | kAttrReadOnly | (0100644u << 16))});
    engine.ExtractFiles();
    EXPECT_EQ(Permissions(out + "/ro.txt"), 0444u);

    Open({FileItem("ro.txt", "second", kAttrArchive | kAttrReadOnly | (0100644u << 16))});
    // Without ReplaceReadOnly the read-only existing file is skipped, and the last check shows
    // that this is not reported as a failure.
    engine.Options().SetReplaceReadOnly(false);
    engine.ExtractFiles();
    EXPECT_EQ(ReadAll(out + "/ro.txt"), "first");
    engine.Options().SetReplaceReadOnly(true);
    engine.ExtractFiles();
    EXPECT_EQ(ReadAll(out + "/ro.txt"), "second");
    EXPECT_EQ(Permissions(out + "/ro.txt"), 0444u);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ExtractionTest, PreconditionsAreNotOpenAndUpdateRunning) {
    // Before any archive is open the run throws code 13, and while an update is open it throws 26;
    // neither creates the target.
    EXPECT_EQ(NativeErrorOf([&] { engine.ExtractFiles(); }), 13);
    Open({FileItem("a.txt", "x")});
    engine.BeginUpdate();
    EXPECT_EQ(NativeErrorOf([&] { engine.ExtractFiles(); }), 26);
    engine.CancelUpdate();
    EXPECT_FALSE(DirectoryExists(out));
}

TEST_F(ExtractionTest, ExtractItemToStreamDecodesByIndex) {
    Open({FileItem("a.txt", "alpha"), FileItem("b.txt", "beta")});
    TMemoryStream memory;
    engine.ExtractItemToStream(1, memory);
    EXPECT_EQ(std::string(memory.Data().begin(), memory.Data().end()), "beta");
    // With two items, index 2 is one past the end and -1 lies below the start; both throw 16.
    EXPECT_EQ(NativeErrorOf([&] { engine.ExtractItemToStream(2, memory); }), 16);
    EXPECT_EQ(NativeErrorOf([&] { engine.ExtractItemToStream(-1, memory); }), 16);
}

TEST_F(ExtractionTest, ItemsChosenByIndexAreExtractedAndTheExclusionMasksStillHold) {
    Open({FileItem("a/readme.txt", "first"), FileItem("b/readme.txt", "second"), FileItem("b/other.txt", "no"),
          FileItem("secret.key", "kept back")});
    engine.SetFileMasks({"nothing.matches"});  // the masks play no part in a choice by index
    engine.SetExclusionMasks({"*.key"});
    // Order 1, 0, 3: index 3 is secret.key, dropped by the exclusion mask without a failure, and
    // index 2 is never chosen.
    engine.ExtractItems({1, 0, 3});
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"a/", "a/readme.txt", "b/", "b/readme.txt"}));
    EXPECT_EQ(ReadAll(out + "/b/readme.txt"), "second");
    EXPECT_TRUE(failures.empty());

    // A position outside the directory refuses the whole choice before anything is written.
    std::filesystem::remove_all(out);
    EXPECT_EQ(NativeErrorOf([&] { engine.ExtractItems({0, 4}); }), 16);
    EXPECT_EQ(NativeErrorOf([&] { engine.ExtractItems({-1}); }), 16);
    EXPECT_FALSE(DirectoryExists(out));
}

TEST_F(ExtractionTest, ExtractFileHandlerRenamesAndChangesAttributes) {
    Open({FileItem("a.txt", "alpha")});
    std::vector<std::string> seen;
    // The handler receives the stored name once and may change both name and attributes before the
    // target path is built.
    engine.OnExtractFile = [&](TBaseArchiver&, std::string& name, uint32_t& attributes, const std::string&) {
        seen.push_back(name);
        name = "renamed\\sub\\b.txt";  // backslashes separate too
        attributes = kAttrArchive | (0100600u << 16);
    };
    engine.ExtractFiles();
    EXPECT_EQ(seen, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"renamed/", "renamed/sub/", "renamed/sub/b.txt"}));
    EXPECT_EQ(Permissions(out + "/renamed/sub/b.txt"), 0600u);
}

TEST_F(ExtractionTest, ConfirmOverwriteHandlerMayRedirectWithinTheTarget) {
    Open({FileItem("a.txt", "new"), FileItem("b.txt", "newer")});
    ForceDirectories(out);
    dir.Write("out/a.txt", "old");
    dir.Write("out/b.txt", "old");
    engine.Options().SetOverwriteMode(omPrompt);
    std::vector<std::string> sources;
    // The handler gets the item name and the proposed destination; a destination it writes back is
    // used while it stays below out.
    engine.OnConfirmOverwrite = [&](TBaseArchiver&, const std::string& source, std::string& dest, bool& confirm) {
        sources.push_back(source + " -> " + dest);
        dest = source == "a.txt" ? out + "/copies/a.txt" : dir / "outside.txt";
        confirm = true;
    };
    ForceDirectories(out + "/copies");
    engine.ExtractFiles();
    EXPECT_EQ(sources, (std::vector<std::string>{"a.txt -> " + out + "/a.txt", "b.txt -> " + out + "/b.txt"}));
    EXPECT_EQ(ReadAll(out + "/copies/a.txt"), "new");
    EXPECT_EQ(ReadAll(out + "/a.txt"), "old");
    EXPECT_EQ(ReadAll(out + "/b.txt"), "old");
    EXPECT_FALSE(FileExists(dir / "outside.txt"));
    // The redirect outside the target fails b.txt with code 19, and neither original file is
    // touched.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].FileName, "b.txt");
    EXPECT_EQ(failures[0].NativeError, 19);
}

// ---- an existing file is never lost to a failed extraction ----

TEST_F(ExtractionTest, DamagedItemLeavesTheExistingFileAndIsReported) {
    // 300000 bytes with every seventh one varied, so the item is long and not uniform.
    std::string data(300000, 'd');
    for (size_t i = 0; i < data.size(); i += 7) data[i] = char(i);
    TWrittenArchive written = Open({FileItem("a.bin", data), FileItem("b.txt", "fine")});
    engine.CloseArchive();
    // Ten bytes before the end of a.bin's stored data, so decoding fails late in the item.
    FlipByte(archive, written.DataOffsets[0] + written.DataSizes[0] - 10);
    engine.OpenArchive();
    ForceDirectories(out);
    dir.Write("out/a.bin", "precious");

    engine.ExtractFiles();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].FileName, "a.bin");
    EXPECT_EQ(failures[0].NativeError, 8);
    EXPECT_EQ(ReadAll(out + "/a.bin"), "precious");
    EXPECT_EQ(ReadAll(out + "/b.txt"), "fine");
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.bin", "b.txt"}));

    // Kept on request, as far as it decoded, under its own name and without an error.
    failures.clear();
    engine.SetExtractCorruptedFiles(true);
    engine.ExtractFiles();
    EXPECT_TRUE(failures.empty());
    EXPECT_NE(ReadAll(out + "/a.bin"), "precious");
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.bin", "b.txt"}));
}

TEST_F(ExtractionTest, SkippedPasswordLeavesTheExistingFileAndNoNewOne) {
    TTestItem secret = FileItem("secret.txt", "classified");
    // Both items share one password, so a single right answer can serve both.
    secret.Password = "right";
    TTestItem other = FileItem("other.txt", "also classified");
    other.Password = "right";
    Open({secret, other});
    ForceDirectories(out);
    dir.Write("out/secret.txt", "precious");
    engine.SetPassword("wrong");
    int asked = 0;
    engine.OnPassword = [&](TBaseArchiver&, const std::string&, std::string&, bool& skip) {
        ++asked;
        skip = true;
    };
    engine.ExtractFiles();
    // Asked once per item; a skip is no failure and writes nothing, not even a new other.txt.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Tree(out), std::vector<std::string>{"secret.txt"});
    EXPECT_EQ(ReadAll(out + "/secret.txt"), "precious");

    asked = 0;
    engine.OnPassword = [&](TBaseArchiver&, const std::string&, std::string& password, bool& skip) {
        password = "right";
        skip = ++asked > 3;  // a refused right password fails the test instead of asking for ever
    };
    engine.ExtractFiles();
    // Only one question: the password given for secret.txt also opens other.txt.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadAll(out + "/secret.txt"), "classified");
    EXPECT_EQ(ReadAll(out + "/other.txt"), "also classified");
}

TEST_F(ExtractionTest, CancelledItemLeavesTheExistingFileAndStopsTheRun) {
    // Three spans of 0x80000 bytes plus 5, so several process phases are reported before the item
    // ends.
    std::string large(3 * 0x80000 + 5, 'L');  // several blocks at mode 1
    Open({FileItem("a.bin", large), FileItem("b.txt", "after")});
    ForceDirectories(out);
    dir.Write("out/a.bin", "precious");
    int blocks = 0;
    engine.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation,
                                TDZVProgressPhase phase, bool& cancel) {
        // Cancels at the second process phase, after part of a.bin has been decoded.
        if (phase == ppProcess && ++blocks == 2) cancel = true;
    };
    engine.ExtractFiles();
    EXPECT_EQ(blocks, 2);
    // A cancellation is not reported as a failure.
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(ReadAll(out + "/a.bin"), "precious");
    EXPECT_EQ(Tree(out), std::vector<std::string>{"a.bin"});  // no b.txt, no temporary file

    // A cancelled new file leaves nothing at all.
    DeleteFile(out + "/a.bin");
    blocks = 0;
    engine.ExtractFiles();
    EXPECT_TRUE(Tree(out).empty());
}

TEST_F(ExtractionTest, UnwritableTargetFailsTheItemAndKeepsTheOldFile) {
    // Root ignores the directory's mode, so the write would not fail.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    Open({FileItem("a.txt", "new")});
    ForceDirectories(out);
    dir.Write("out/a.txt", "old");
    ::chmod(out.c_str(), 0555);
    // The target directory is 0555, so no file, new or temporary, can be created in it; its mode
    // is restored before any assertion can end the test.
    engine.ExtractFiles();
    ::chmod(out.c_str(), 0755);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].NativeError, 19);
    EXPECT_NE(failures[0].Message.find("Cannot create file \"" + out + "/a.txt\""), std::string::npos);
    EXPECT_EQ(ReadAll(out + "/a.txt"), "old");
}

TEST_F(ExtractionTest, FullDiskLeavesTheExistingFile) {
    std::string data(400000, 'f');
    for (size_t i = 0; i < data.size(); i += 3) data[i] = char(i >> 3);
    Open({FileItem("a.bin", data)});
    ForceDirectories(out);
    dir.Write("out/a.bin", "precious");
    // A file size limit stands in for a full disk: writes past it come up short.
    struct rlimit saved {};
    // Saved so that both the limit and the signal disposition can be put back right after the run.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // 100000 bytes is a quarter of a.bin's 400000, so the limit is met in the middle of the item.
    limited.rlim_cur = 100000;
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with it ignored,
    // the write fails with EFBIG instead.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    engine.ExtractFiles();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    ASSERT_EQ(failures.size(), 1u);
    // The system's reason, not a damaged item.
    EXPECT_EQ(failures[0].NativeError, 56);
    EXPECT_NE(failures[0].Message.find(std::strerror(EFBIG)), std::string::npos) << failures[0].Message;
    EXPECT_EQ(ReadAll(out + "/a.bin"), "precious");
    EXPECT_EQ(Tree(out), std::vector<std::string>{"a.bin"});
}

TEST_F(ExtractionTest, AWriteThatFailsIsReportedWithTheSystemsReason) {
    std::string data(400000, 'f');
    for (size_t i = 0; i < data.size(); i += 3) data[i] = char(i >> 3);
    for (const bool damagedAccepted : {false, true}) {
        SCOPED_TRACE(damagedAccepted);
        Open({FileItem("a.bin", data), FileItem("b.txt", "small")});
        engine.SetExtractCorruptedFiles(damagedAccepted);
        failures.clear();
        {
            // The disk fills up in the middle of the first item.
            TFaultPlan plan = TFaultPlan::FailAfterBytes(100000, /*lasting=*/true);
            // The scope holds the plan for this run only; lasting, it keeps failing after the
            // first 100000 bytes, so b.txt fails as well.
            TFaultScope scope(plan);
            engine.ExtractFiles();
        }
        ASSERT_EQ(failures.size(), 2u);
        for (const auto& f : failures) {
            EXPECT_EQ(f.NativeError, 56);
            EXPECT_NE(f.Message.find("No space left on device"), std::string::npos) << f.Message;
        }
        EXPECT_NE(failures[0].Message.find(out + "/a.bin"), std::string::npos) << failures[0].Message;
        // Even with damaged files accepted, a failed write keeps no partial file.
        EXPECT_TRUE(Tree(out).empty());
    }
}

TEST_F(ExtractionTest, AFileBeingExtractedIsPrivateUntilItIsComplete) {
    std::string large(3 * 0x80000 + 5, 'L');
    Open({FileItem("shared.bin", large, kAttrArchive | (0100644u << 16)), FileItem("plain.txt", "x", kAttrArchive)});
    struct TSeen {
        std::string Name;
        mode_t Mode;
        off_t Size;
    };
    std::vector<TSeen> seen;
    engine.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation,
                                TDZVProgressPhase phase, bool&) {
        if (phase != ppProcess) return;
        // At every process phase the handler lists what stands in out, without following links.
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) == 0)
                seen.push_back({e.path().filename().string(), st.st_mode & 07777, st.st_size});
        }
    };
    // A umask of 0 makes the new-file mode 0666, so plain.txt's mode below is exact.
    const mode_t old = ::umask(0);
    engine.ExtractFiles();
    ::umask(old);
    EXPECT_TRUE(failures.empty());
    // A file being written has no name at all; where the file system cannot do that, it has a private temporary
    // one (a file already whole may have its mode while it waits for the disk's confirmation). No name of an
    // item is ever seen before its file is whole.
    for (const TSeen& s : seen) {
        // 1 is plain.txt's size and large.size() is shared.bin's, so a file counts as whole only
        // at its complete size.
        const bool whole = s.Size == off_t(large.size()) || s.Size == 1;
        // Names beginning ".DZ" are the private temporary ones, which must be 0600 while
        // incomplete.
        if (s.Name.rfind(".DZ", 0) == 0)
            EXPECT_TRUE(whole || s.Mode == 0600) << std::oct << s.Mode << " at " << std::dec << s.Size;
        else
            EXPECT_TRUE(whole) << s.Name << " seen at " << s.Size;
    }
    // Complete, each gets its own mode; without one stored, that of a new file (umask 0 here).
    EXPECT_EQ(Permissions(out + "/shared.bin"), 0644u);
    // plain.txt stores only the archive bit, so it takes the new-file mode under umask 0.
    EXPECT_EQ(Permissions(out + "/plain.txt"), 0666u);
}

TEST_F(ExtractionTest, WithoutAStoredModeAFileGetsTheModeOfANewFileUnderTheUmask) {
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        Open({FileItem("plain.txt", "x", kAttrArchive)});
        const mode_t old = ::umask(mask);
        engine.ExtractFiles();
        ::umask(old);
        EXPECT_EQ(Permissions(out + "/plain.txt"), 0666u & ~unsigned(mask));
        // Deleted so the next round creates the file anew instead of meeting an existing one.
        DeleteFile(out + "/plain.txt");
    }
}
