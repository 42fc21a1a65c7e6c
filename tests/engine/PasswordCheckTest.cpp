// The New Archive sequence and the password check entry, on the real engine.
#include "engine/PasswordCheck.h"

#include <gtest/gtest.h>

#include "engine/ArchiveTag.h"
#include "engine/DidoZovuvora.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

void CreateWith(TDidoZovuvora& engine, const std::string& file, const std::string& password) {
    engine.SetFileName(file);
    engine.SetCompressionAlgorithm(caBZIP);
    engine.SetCryptoAlgorithm(caTwofish_256);
    engine.SetCompressionLevel(clNormal);
    engine.SetPassword(password);
    CreateNewArchive(engine);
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
    engine.OpenArchive(2);
    EXPECT_EQ(engine.ArchiveComment(), "SORVEL;1.1;BZIP;Twofish 256");
    ASSERT_EQ(engine.DirManager()->Directory().Count(), 1);
    const TDirItem& entry = engine.DirManager()->Directory().ItemPtr(0);
    EXPECT_EQ(entry.FileName, PasswordCheckEntryName);
    EXPECT_TRUE(entry.IsEncrypted());
    EXPECT_EQ(entry.UncompressedSize64(), 0u);
    EXPECT_TRUE(HasPasswordCheckEntry(engine));
    EXPECT_EQ(CheckArchivePassword(engine, "secret"), TPasswordCheck::Accepted);
    EXPECT_EQ(CheckArchivePassword(engine, "Secret"), TPasswordCheck::Refused);
    EXPECT_EQ(CheckArchivePassword(engine, ""), TPasswordCheck::Refused);
    EXPECT_EQ(engine.Password(), "");  // the check neither reads nor sets it
}

TEST(PasswordCheckTest, AnEntryWithoutPasswordAcceptsAnyPassword) {
    test::TTestDir dir;
    TDidoZovuvora engine;
    CreateWith(engine, dir / "a.kvx", "");
    EXPECT_FALSE(engine.DirManager()->Directory().ItemPtr(0).IsEncrypted());
    EXPECT_EQ(CheckArchivePassword(engine, "whatever"), TPasswordCheck::Accepted);
}

TEST(PasswordCheckTest, ArchivesWithoutTheEntryAreToldApart) {
    test::TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "plain.kvx");
    engine.OpenArchive(0xFFFF);
    EXPECT_FALSE(HasPasswordCheckEntry(engine));
    EXPECT_EQ(CheckArchivePassword(engine, "x"), TPasswordCheck::NoCheckEntry);
}

TEST(PasswordCheckTest, ExclusionHoldsTheEntryOnce) {
    TDidoZovuvora engine;
    engine.ExclusionMasks().push_back("*.tmp");
    ExcludePasswordCheckEntry(engine);
    ExcludePasswordCheckEntry(engine);
    EXPECT_EQ(engine.ExclusionMasks(), (std::vector<std::string>{"*.tmp", PasswordCheckEntryName}));
}

TEST(PasswordCheckTest, AFailingFillLeavesNothingPending) {
    test::TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "a.kvx");
    engine.SetPassword("pw");
    EXPECT_THROW(CreateNewArchive(engine, [] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_EQ(engine.UpdateCount(), 0);
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 0);
}

}  // namespace
}  // namespace sorvel
