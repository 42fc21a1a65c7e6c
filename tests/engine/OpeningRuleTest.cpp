// The opening rule of both front ends, on the real engine: when a password is asked for, how often, what
// a refusal leaves, and what the status area learns of the items' algorithms.
#include "engine/OpeningRule.h"

#include <gtest/gtest.h>

#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"
#include "engine/UsedAlgorithms.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

// Answers from a script; records every question and notice.
class TScriptedPasswords final : public IArchivePasswordSource {
public:
    // Returned by GivenPassword; nullopt means no password was supplied up front.
    std::optional<std::string> Given;
    std::vector<std::string> Typed;  // answered in order; then no answer
    // The attempt numbers seen by AskPassword, in order, so a test checks both how often and with
    // which number it was asked.
    std::vector<int> Asked;
    std::vector<std::string> Notices;

    std::optional<std::string> GivenPassword() override { return Given; }
    // Attempts count from 1. Attempt 1 returns Typed[0], and any attempt past Typed.size() gives
    // no answer: with Typed = {"wrong"}, attempt 2 returns nullopt.
    std::optional<std::string> AskPassword(int attempt) override {
        Asked.push_back(attempt);
        if (size_t(attempt) > Typed.size()) return std::nullopt;
        return Typed[size_t(attempt) - 1];
    }
    void Notice(const std::string& text) override { Notices.push_back(text); }
};

// Open reuses a single engine, so a test that opens several times closes it and clears its
// password in between.
class OpeningRuleTest : public ::testing::Test {
protected:
    // A tagged archive of one file with BZIP and Twofish 256 under password ("" : made without one).
    std::string MakeArchive(const std::string& name, const std::string& password) {
        const std::string file = dir / name;
        TDidoZovuvora engine;
        engine.SetFileName(file);
        engine.SetCompressionAlgorithm(caBZIP);
        engine.SetCryptoAlgorithm(caTwofish_256);
        engine.SetPassword(password);
        // The file is added from inside the callback CreateNewArchive runs; the archive is closed
        // once it returns.
        CreateNewArchive(engine, [&engine] { engine.AddFromString("note.txt", "some text"); });
        engine.CloseArchive();
        return file;
    }
    TOpenedArchive Open(const std::string& file, TScriptedPasswords& passwords) {
        engine.SetFileName(file);
        return OpenArchive(engine, 2, TOpenPurpose::Reading, passwords);
    }

    test::TTestDir dir;
    TDidoZovuvora engine;
};

TEST_F(OpeningRuleTest, AnArchiveMadeWithoutPasswordOpensWithoutAQuestion) {
    const std::string file = MakeArchive("open.kvx", "");
    TScriptedPasswords passwords;
    const TOpenedArchive opened = Open(file, passwords);
    EXPECT_TRUE(opened.Opened());
    // The check entry is present even in an archive made without a password.
    EXPECT_TRUE(opened.HasCheckEntry);
    EXPECT_TRUE(passwords.Asked.empty());
    EXPECT_TRUE(engine.Active());
    // The engine reports the tag's cipher, while UsedAlgorithms, going by the items, shows the
    // file as not encrypted.
    EXPECT_EQ(engine.CryptoAlgorithm(), caTwofish_256);
    EXPECT_EQ(UsedAlgorithms(engine).Text(), "BZIP, not encrypted");
}

TEST_F(OpeningRuleTest, ThePasswordIsAskedUntilItFitsOrTheSourceGivesUp) {
    const std::string file = MakeArchive("closed.kvx", "secret");
    // For example, in the third row "wrong" answers attempt 1 and attempt 2 gets no answer, giving
    // PasswordWrong after two questions. With nothing typed at all (fourth row) the result is
    // PasswordMissing after one question.
    const struct {
        std::optional<std::string> Given;
        std::vector<std::string> Typed;
        TOpenOutcome Outcome;
        std::vector<int> Asked;
    } cases[] = {
        {std::nullopt, {"secret"}, TOpenOutcome::Opened, {1}},
        {std::nullopt, {"wrong", "Secret", "secret"}, TOpenOutcome::Opened, {1, 2, 3}},
        {std::nullopt, {"wrong"}, TOpenOutcome::PasswordWrong, {1, 2}},
        {std::nullopt, {}, TOpenOutcome::PasswordMissing, {1}},
        {"secret", {}, TOpenOutcome::Opened, {}},
        {"wrong", {"secret"}, TOpenOutcome::PasswordWrong, {}},  // a given password is never asked again
    };
    for (const auto& c : cases) {
        TScriptedPasswords passwords;
        passwords.Given = c.Given;
        passwords.Typed = c.Typed;
        const TOpenedArchive opened = Open(file, passwords);
        EXPECT_EQ(opened.Outcome, c.Outcome);
        EXPECT_EQ(passwords.Asked, c.Asked);
        EXPECT_EQ(engine.Active(), opened.Opened());
        // The engine keeps the password only when opening succeeded; after a refusal it is empty.
        EXPECT_EQ(engine.Password(), opened.Opened() ? "secret" : "");
        if (opened.Opened()) {
            EXPECT_EQ(UsedAlgorithms(engine).Text(), "BZIP, Twofish 256");
        }
        // Reset the shared engine so the next case starts closed and without a password.
        engine.CloseArchive();
        engine.SetPassword("");
    }
}

TEST_F(OpeningRuleTest, ALaterTagIsReportedAndAMissingFileClosesAndRaises) {
    const std::string file = MakeArchive("later.kvx", "");
    {
        // The writer goes out of scope, and is destroyed, before the shared engine opens the file.
        TDidoZovuvora writer;
        writer.SetFileName(file);
        writer.OpenArchive(2);
        // A tag with a higher version than the one new archives get, shown in the next test file
        // as "1.1".
        writer.SetArchiveComment("SORVEL;3.0;ZIP;Twofish 256");
    }
    TScriptedPasswords passwords;
    TOpenedArchive opened = Open(file, passwords);
    EXPECT_TRUE(opened.Opened());
    // Such an archive still opens, but WriteRefusal carries the reason writing is refused.
    EXPECT_NE(opened.WriteRefusal.find("later version"), std::string::npos) << opened.WriteRefusal;
    engine.CloseArchive();

    // A missing file raises EDZVException and leaves the shared engine inactive.
    EXPECT_THROW(Open(dir / "none.kvx", passwords), EDZVException);
    EXPECT_FALSE(engine.Active());
}

// For ZIP archives the status text names the Deflate or Stored method and AES-256; the clNone case
// gives Stored.
TEST_F(OpeningRuleTest, ZipArchivesShowTheirMethodsAndCiphers) {
    const struct {
        std::string Password;
        TDZVCompressionLevel Level;
        const char* Used;
    } cases[] = {
        {"", clNormal, "Deflate, not encrypted"},
        {"pw", clNormal, "Deflate, AES-256"},
        {"pw", clNone, "Stored, AES-256"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own file.
        const std::string file = dir / ("z" + std::to_string(++n) + ".zip");
        TDidoZovuvora writer;
        writer.SetFileName(file);
        writer.SetPassword(c.Password);
        writer.SetCompressionLevel(c.Level);
        CreateZipArchive(writer, [&writer] { writer.AddFromString("a.txt", std::string(5000, 'a')); });
        EXPECT_EQ(UsedAlgorithms(writer).Text(), c.Used) << file;
        // What a missing tag would fall back to never shows.
        EXPECT_EQ(UsedAlgorithms(writer).Text().find("Rijndael"), std::string::npos);
    }
}

}  // namespace
}  // namespace sorvel
