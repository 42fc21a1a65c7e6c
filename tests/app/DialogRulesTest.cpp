/*
 * Checks the validation rules behind the New Archive and Settings dialogs without any window. The
 * tests cover the defaults a fresh TNewArchiveData starts with, and the order in which
 * CheckNewArchive reports the first failing rule together with the field to focus. They also check
 * that CheckSettings reports each directory problem on its own. Paths are built in a temporary
 * test directory, so the rules that check existence see a real file system.
 */
#include <gtest/gtest.h>

#include "app/dialogs/NewArchiveDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

TEST(NewArchiveDialog, InitialValues) {
    const TNewArchiveData d;
    EXPECT_EQ(d.FileName, "");
    EXPECT_EQ(d.CompressionAlgorithm, "ZIP");
    EXPECT_EQ(d.CompressionLevel, "Normal");
    EXPECT_EQ(d.EncryptionAlgorithm, "Rijndael 256");
    EXPECT_EQ(d.Password, "");
}

// Each case breaks one rule while every earlier rule passes, so the table pins the order of the
// checks. A blank filename is reported before a blank password, and a bad name before a missing
// password.
TEST(NewArchiveDialog, ChecksInOrderWithTheirFocus) {
    test::TTestDir dir;
    using F = TNewArchiveField;
    struct Case {
        std::string fileName, password, message;
        F focus;
    };
    const Case cases[] = {
        {"", "", "Please specify a valid filename!", F::FileName},
        {"", "pw", "Please specify a valid filename!", F::FileName},
        {dir / "missing/x.kvx", "", "Invalid directory (" + dir / "missing/" + ")!", F::FileName},
        {dir / "bad*name.kvx", "", "Invalid filename!", F::FileName},
        {dir / "caf\xC3\xA9\xC3.kvx", "pw", "Invalid filename!", F::FileName},  // a broken UTF-8 sequence
        {dir / "caf\xC3\xA9.kvx", "", "Password is mandatory!", F::Password},   // letters beyond ASCII are fine
        {dir / "good.kvx", "", "Password is mandatory!", F::Password},
        {"relative.kvx", "", "Password is mandatory!", F::Password},
        {dir / "good.kvx", "secret", "The passwords do not match!", F::PasswordRepeat},  // repeated as "secreT"
    };
    for (const auto& c : cases) {
        TNewArchiveData d;
        d.FileName = c.fileName;
        d.Password = c.password;
        // A non-empty password always gets a repeat that differs only in the case of its last
        // letter. Once filename and password pass, only the match rule can fail.
        d.PasswordRepeat = c.password.empty() ? "" : "secreT";
        const auto error = CheckNewArchive(d);
        // A case that unexpectedly passes would leave error empty; printing the filename tells
        // which case it was.
        ASSERT_TRUE(error) << c.fileName;
        EXPECT_EQ(error->Message, c.message);
        EXPECT_EQ(error->Focus, c.focus) << c.message;
    }
    // With a valid path and matching passwords, no rule fails and CheckNewArchive returns nothing.
    TNewArchiveData ok;
    ok.FileName = dir / "good.kvx";
    ok.Password = ok.PasswordRepeat = "secret";
    EXPECT_FALSE(CheckNewArchive(ok));
    // Leaving the filename field appends the archive extension to a name without one: x becomes
    // x.kvx.
    EXPECT_EQ(NewArchiveFileNameOnLeave(dir / "x"), dir / "x.kvx");
}

// The defaults leave both directories empty, and both errors come back together in field order,
// template first. The later steps make one directory bad at a time, so each is reported without
// the other.
TEST(SettingsDialog, BothDirectoriesAreCheckedEachOnItsOwn) {
    test::TTestDir dir;
    using F = TSettingsField;
    TSettingsData d;
    auto errors = CheckSettings(d);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].Message, "Specify the template directory!");
    EXPECT_EQ(errors[0].Focus, F::TemplateDir);
    EXPECT_EQ(errors[1].Message, "Specify the temporary directory!");
    EXPECT_EQ(errors[1].Focus, F::TempDir);

    d.TemplateDir = dir / "nothing";
    d.TempDir = dir.Path();
    errors = CheckSettings(d);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Message, "Invalid template directory!");

    d.TemplateDir = dir.Path();
    d.TempDir = dir.Write("file");  // a file is no directory
    errors = CheckSettings(d);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Message, kInvalidTempDirMessage);
    EXPECT_EQ(errors[0].Focus, F::TempDir);

    d.TempDir = dir.Path();
    EXPECT_TRUE(CheckSettings(d).empty());
}

}  // namespace
}  // namespace sorvel
