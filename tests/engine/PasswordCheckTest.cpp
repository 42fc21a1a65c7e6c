// The New Archive sequence and the password check entry, on the real engine.
#include "engine/PasswordCheck.h"

#include <gtest/gtest.h>

#include "engine/ArchiveTag.h"
#include "engine/DidoZovuvora.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

// Sets BZIP, Twofish 256, normal level and the password, then CreateTaggedArchive; the engine is
// left open on the new archive, as the tests using it directly show.
void CreateWith(TDidoZovuvora& engine, const std::string& file, const std::string& password) {
    engine.SetFileName(file);
    engine.SetCompressionAlgorithm(caBZIP);
    engine.SetCryptoAlgorithm(caTwofish_256);
    engine.SetCompressionLevel(clNormal);
    engine.SetPassword(password);
    CreateTaggedArchive(engine);
}

TEST(PasswordCheckTest, ANewArchiveHoldsOnlyTheTagAndTheCheckEntry) {
    test::TTestDir dir;
    {
        TDidoZovuvora engine;
        CreateWith(engine, dir / "a.kvx", "secret");
        engine.CloseArchive();
    }
    TDidoZovuvora engine;
    engine.SetFileName(dir / "a.kvx");
    // Reopened without a password: the comment and the listing are still readable.
    engine.OpenArchive(2);
    EXPECT_EQ(engine.ArchiveComment(), "SORVEL;1.1;BZIP;Twofish 256");
    ASSERT_EQ(engine.DirManager()->Directory().Count(), 1);
    const TDirItem& entry = engine.DirManager()->Directory().ItemPtr(0);
    EXPECT_EQ(entry.FileName, PasswordCheckEntryName);
    EXPECT_TRUE(entry.IsEncrypted());
    // The check entry holds no data; the encryption alone carries the check.
    EXPECT_EQ(entry.UncompressedSize64(), 0u);
    EXPECT_TRUE(HasPasswordCheckEntry(engine));
    EXPECT_EQ(CheckArchivePassword(engine, "secret"), TPasswordCheck::Accepted);
    // The check is case-sensitive, and an empty password counts as wrong.
    EXPECT_EQ(CheckArchivePassword(engine, "Secret"), TPasswordCheck::Refused);
    EXPECT_EQ(CheckArchivePassword(engine, ""), TPasswordCheck::Refused);
    EXPECT_EQ(engine.Password(), "");  // the check neither reads nor sets it
}

TEST(PasswordCheckTest, AnEntryWithoutPasswordAcceptsAnyPassword) {
    test::TTestDir dir;
    TDidoZovuvora engine;
    CreateWith(engine, dir / "a.kvx", "");
    // Made without a password, the check entry is stored unencrypted.
    EXPECT_FALSE(engine.DirManager()->Directory().ItemPtr(0).IsEncrypted());
    EXPECT_EQ(CheckArchivePassword(engine, "whatever"), TPasswordCheck::Accepted);
}

TEST(PasswordCheckTest, ArchivesWithoutTheEntryAreToldApart) {
    test::TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "plain.kvx");
    engine.OpenArchive(0xFFFF);
    EXPECT_FALSE(HasPasswordCheckEntry(engine));
    // Without the entry the check answers NoCheckEntry instead of accepting or refusing.
    EXPECT_EQ(CheckArchivePassword(engine, "x"), TPasswordCheck::NoCheckEntry);
}

// An archive with an item of the entry's name in a folder (stored first, under another password) and,
// when withEntry, the entry itself; Recurse is left as a previous command might have left it.
void MakeFolderItemArchive(TDidoZovuvora& engine, const std::string& file, bool withEntry, bool recurse) {
    // The folder item goes first under "other" and the entry second under "secret". The engine
    // password is then cleared, so no later check can depend on it.
    engine.SetFileName(file);
    engine.OpenArchive(0xFFFF);
    // Relative paths keep "sub/" in the stored name, which the assertion below confirms.
    engine.Options().SetStorePath(spRelativePath);
    engine.SetPassword("other");
    engine.AddFromString(std::string("sub/") + PasswordCheckEntryName, "");
    engine.SetPassword("secret");
    if (withEntry) engine.AddFromString(PasswordCheckEntryName, "");
    engine.SetPassword("");
    // An ASSERT in a void helper only returns from the helper; the calling test goes on running.
    ASSERT_EQ(engine.DirManager()->Directory().ItemPtr(0).FileName, std::string("sub/") + PasswordCheckEntryName);
    engine.Options().SetRecurse(recurse);
}

TEST(PasswordCheckTest, AnItemOfTheEntrysNameInAFolderIsNoCheckEntryWhateverRecurse) {
    for (const bool recurse : {false, true}) {
        SCOPED_TRACE(recurse ? "Recurse on" : "Recurse off");
        test::TTestDir dir;
        {
            TDidoZovuvora engine;
            MakeFolderItemArchive(engine, dir / "folder-only.kvx", false, recurse);
            EXPECT_FALSE(IsPasswordCheckEntry(engine.DirManager()->Directory().ItemPtr(0).FileName));
            // The folder item at index 0 is never found as the entry, under either Recurse
            // setting.
            EXPECT_EQ(FindPasswordCheckEntry(engine), -1);
            EXPECT_FALSE(HasPasswordCheckEntry(engine));
            EXPECT_EQ(CheckArchivePassword(engine, "other"), TPasswordCheck::NoCheckEntry);
        }
        TDidoZovuvora engine;
        MakeFolderItemArchive(engine, dir / "both.kvx", true, recurse);
        // With both items present, the top-level entry at index 1 is found, and only its password
        // is accepted.
        EXPECT_EQ(FindPasswordCheckEntry(engine), 1);
        EXPECT_EQ(CheckArchivePassword(engine, "secret"), TPasswordCheck::Accepted);
        EXPECT_EQ(CheckArchivePassword(engine, "other"), TPasswordCheck::Refused);
    }
}

TEST(PasswordCheckTest, TheCheckEntryIsTheTopLevelNameOnly) {
    const std::string name = PasswordCheckEntryName;
    EXPECT_TRUE(IsPasswordCheckEntry(name));
    // The two-argument form takes the stored path and the name separately; it matches only an
    // empty path with the exact name.
    EXPECT_TRUE(IsPasswordCheckEntry("", name));
    EXPECT_FALSE(IsPasswordCheckEntry("sub/" + name));
    EXPECT_FALSE(IsPasswordCheckEntry("sub/", name));
    EXPECT_FALSE(IsPasswordCheckEntry(name + "x"));
    EXPECT_FALSE(IsPasswordCheckEntry(name.substr(1)));
}

TEST(PasswordCheckTest, ClosedEngineRaisesNotOpen) {
    TDidoZovuvora engine;
    // FAIL is reached only if the call returned instead of throwing.
    try {
        HasPasswordCheckEntry(engine);
        FAIL() << "no exception";
    } catch (const EDZVException& e) {
        EXPECT_EQ(e.NativeError(), 13);
    }
}

TEST(PasswordCheckTest, ExclusionHoldsTheEntryOnce) {
    TDidoZovuvora engine;
    engine.ExclusionMasks().push_back("*.tmp");
    ExcludePasswordCheckEntry(engine);
    ExcludePasswordCheckEntry(engine);
    // Existing masks are kept, and the entry's name appears once however often it is excluded.
    EXPECT_EQ(engine.ExclusionMasks(), (std::vector<std::string>{"*.tmp", PasswordCheckEntryName}));
}

TEST(PasswordCheckTest, AFailingFillLeavesNothingPending) {
    test::TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "a.kvx");
    engine.SetPassword("pw");
    // The callback's exception passes through CreateTaggedArchive unchanged.
    EXPECT_THROW(CreateTaggedArchive(engine, [] { throw std::runtime_error("stop"); }), std::runtime_error);
    // Nothing is left pending and no item was kept after the failed fill.
    EXPECT_EQ(engine.UpdateCount(), 0);
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 0);
}

}  // namespace
}  // namespace sorvel
