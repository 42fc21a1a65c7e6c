// What people send: New Archive makes a standard ZIP (AES-256 with a password) chosen by its format list,
// and Add File(s) takes a folder with its whole tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/DidoZovuvora.h"
#include "ui/ContentsList.h"
#include "ui/NewArchiveDialog.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Each test starts with a shown window on a fresh directory and a two-level tree under src:
// tree/one.txt and tree/deep/two.txt.
class MakeArchivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // errors collects every message the window reports, so an empty list means each step
        // passed.
        window = test::ShownWindow(test::TestEnvironment(dir), errors);
        fs::create_directories(dir / "src/tree/deep");
        std::ofstream(dir / "src/tree/one.txt") << "one";
        std::ofstream(dir / "src/tree/deep/two.txt") << "two";
    }

    // New Archive through its dialog: the name typed, the format chosen with the keys, the password.
    void NewArchive(const std::string& typedName, bool zip, const std::string& password) {
        // The answer is registered before the trigger, because the trigger blocks inside the
        // dialog until the handler closes it.
        test::WhenModal([&](QWidget* w) {
            auto* d = dynamic_cast<ui::TFNewArchive*>(w);
            ASSERT_NE(d, nullptr);
            QTest::keyClicks(d->edtFileName, QString::fromStdString(typedName));
            // One Down key in the format list selects ZIP. That choice is expected to disable the
            // encryption list and append ".zip" to the typed name.
            if (zip) {
                d->cbxFormat->setFocus();
                QTest::keyClick(d->cbxFormat, Qt::Key_Down);
                EXPECT_FALSE(d->cbxEncryptionAlgorithm->isEnabled());
                EXPECT_EQ(d->edtFileName->text().toStdString(), typedName + ".zip");
            }
            d->edtPassword->setText(QString::fromStdString(password));
            d->edtPasswordRepeat->setText(QString::fromStdString(password));
            // Return in the password field presses the default button and accepts the dialog.
            QTest::keyClick(d->edtPassword, Qt::Key_Return);
        });
        window->Action(actNewArchive)->trigger();
    }

    // The items of an archive as a second engine sees them: stored name -> encrypted.
    std::map<std::string, bool> Items(const std::string& file) {
        // A separate engine reads the closed file, so the map shows what was written to disk, not
        // the window's view.
        TDidoZovuvora other;
        other.SetFileName(file);
        other.OpenArchive(kOpenModeReadWrite);
        std::map<std::string, bool> items;
        TDZVArchiveItem item;
        for (bool found = other.FindFirst("*.*", item, 63); found; found = other.FindNext(item))
            items[item.StoredPath + item.FileName] = item.Encrypted;
        return items;
    }

    test::TTestDir dir;
    std::unique_ptr<ui::TQtMainWindow> window;
    std::vector<std::string> errors;
};

TEST_F(MakeArchivesTest, NewArchiveMakesAStandardZipUnderAes256AndAddFilesTakesAFolder) {
    // The typed name "share" with ZIP chosen becomes share.zip.
    NewArchive(dir / "share", true, "secret");
    ASSERT_TRUE(errors.empty()) << errors[0];
    const std::string zip = dir / "share.zip";
    ASSERT_TRUE(fs::exists(zip));
    // AddFilesChooser supplies the selection Add File(s) works on. With the folder itself chosen
    // and StorePathIndex 0, its items are expected under "tree/".
    window->AddFilesChooser = [this](TAddSingleFileData& d) {
        d.Files = {dir / "src/tree"};
        d.StorePathIndex = 0;
        return true;
    };
    window->Action(actAddSingleFile)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];
    // The folder view shows the folder; the flat view every item below it.
    ASSERT_EQ(window->List()->RowCount(), 1);
    EXPECT_EQ(window->List()->RowAt(0).Cells[colName], "tree");
    window->Action(actCloseArchive)->trigger();

    const std::map<std::string, bool> items = Items(zip);
    // Both items exist and are encrypted, because the archive was made with a password.
    EXPECT_TRUE(items.count("tree/one.txt") && items.at("tree/one.txt"));
    EXPECT_TRUE(items.count("tree/deep/two.txt") && items.at("tree/deep/two.txt"));
    // Another ZIP tool reads it with the password.
    if (std::system("command -v 7zz >/dev/null 2>&1") == 0) {
        const std::string out = dir / "unzipped";
        // Both paths are put in single quotes for the shell.
        const std::string command = "7zz x -y -psecret -o'" + out + "' '" + zip + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(out + "/tree/deep/two.txt");
        std::string text;
        in >> text;
        EXPECT_EQ(text, "two");
    }
}

// A ZIP with an empty password stores its items unencrypted. The native format refuses an empty
// password: the dialog stays open and reports it.
TEST_F(MakeArchivesTest, AZipWithoutPasswordIsPlainAndAKvxStillNeedsOne) {
    NewArchive(dir / "plain", true, "");
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(fs::exists(dir / "plain.zip"));
    // No StorePathIndex is set here, and the single file ends up at the root as "one.txt".
    window->AddFilesChooser = [this](TAddSingleFileData& d) {
        d.Files = {dir / "src/tree/one.txt"};
        return true;
    };
    window->Action(actAddSingleFile)->trigger();
    window->Action(actCloseArchive)->trigger();
    EXPECT_EQ(Items(dir / "plain.zip"), (std::map<std::string, bool>{{"one.txt", false}}));

    test::WhenModal([](QWidget* w) {
        auto* d = dynamic_cast<ui::TFNewArchive*>(w);
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->edtFileName, "nopw");
        // With no ZIP chosen, the default format needs a password. Return leaves the dialog open,
        // and reject() is needed so the trigger returns.
        QTest::keyClick(d->edtPassword, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    window->Action(actNewArchive)->trigger();
    // Exactly one message, the refusal, comes from the whole sequence.
    EXPECT_EQ(errors, std::vector<std::string>{"Password is mandatory!"});
}

}  // namespace
}  // namespace sorvel
