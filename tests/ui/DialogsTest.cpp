// The dialogs driven through their real widgets.
#include <gtest/gtest.h>

#include <QTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/TestDir.h"
#include "ui/NewArchiveDialog.h"
#include "ui/PasswordDialog.h"
#include "ui/SettingsDialog.h"

namespace sorvel {
namespace {

// Sends a synthetic focus-out straight to the field, so the dialog's leave-field handling runs
// without real focus moving; the test relies on it to turn "data" into "data.kvx" at once.
void LeaveField(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

// Finds a push button among the dialog's descendants by object name and returns null when none has
// that name, which is why btnOK is asserted non-null before it is used.
QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }

// Validation is walked in the order the dialog checks it: filename, then password, then the
// repeated password. Each failure sends one message through the callback and leaves the dialog
// open, so the three failures add up to exactly three messages by the end.
TEST(NewArchiveDialogUi, ChecksThroughTheWidgets) {
    test::TTestDir dir;
    std::vector<std::string> messages;
    std::vector<int> help;
    // The two callbacks stand in for message boxes and the help viewer, so every text and help
    // code the dialog emits is recorded for the checks below.
    ui::TFNewArchive dialog(nullptr, TNewArchiveData{}, [&](const std::string& m) { messages.push_back(m); },
                            [&](int c) { help.push_back(c); });
    // Shown so that isVisible and the focus checks refer to a real window.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "New Archive");
    EXPECT_EQ(dialog.cbxCompressionAlgorithm->currentText().toStdString(), "ZIP");
    EXPECT_EQ(dialog.cbxCompressionLevel->currentText().toStdString(), "Normal");
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->currentText().toStdString(), "Rijndael 256");
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->count(), 9);
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->itemText(0).toStdString(), "Blowfish");
    // The line under the setting says what it protects against, and follows the choice made by key.
    EXPECT_NE(dialog.lblEncryptionNote->text().toStdString().find("changes go unnoticed"), std::string::npos);
    // With the combo box focused, End selects the last item and Home the first. So of the nine
    // items, XChaCha20-Poly1305 must be last and Blowfish at index 0.
    dialog.cbxEncryptionAlgorithm->setFocus();
    QTest::keyClick(dialog.cbxEncryptionAlgorithm, Qt::Key_End);
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->currentText().toStdString(), "XChaCha20-Poly1305");
    EXPECT_NE(dialog.lblEncryptionNote->text().toStdString().find("any change of the archive is detected"),
              std::string::npos);
    // The combo box's accessible description must track the note text whenever the choice changes.
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->accessibleDescription(), dialog.lblEncryptionNote->text());
    QTest::keyClick(dialog.cbxEncryptionAlgorithm, Qt::Key_Home);
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->currentText().toStdString(), "Blowfish");
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    ASSERT_NE(Button(&dialog, "btnOK"), nullptr);
    EXPECT_TRUE(Button(&dialog, "btnOK")->isDefault());
    EXPECT_EQ(Button(&dialog, "btnOK")->text().toStdString(), "&OK");
    EXPECT_EQ(Button(&dialog, "btnCancel")->text().toStdString(), "&Cancel");

    // The help button passes its context number, 1000, to the help callback.
    Button(&dialog, "btnHelp")->click();
    EXPECT_EQ(help, std::vector<int>{1000});

    // With the filename still empty, OK reports the filename first and puts the focus on that
    // field.
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages, std::vector<std::string>{"Please specify a valid filename!"});
    EXPECT_EQ(dialog.focusWidget(), dialog.edtFileName);
    EXPECT_TRUE(dialog.isVisible());

    // A name without the extension gets ".kvx" appended when the field is left; on OK, "a.zip"
    // becomes "a.zip.kvx" in Data().
    dialog.edtFileName->setText(QString::fromStdString(dir / "data"));
    LeaveField(dialog.edtFileName);
    EXPECT_EQ(dialog.edtFileName->text().toStdString(), dir / "data.kvx");
    dialog.edtPassword->setFocus();
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "Password is mandatory!");
    EXPECT_EQ(dialog.focusWidget(), dialog.edtPassword);

    dialog.edtFileName->setText(QString::fromStdString(dir / "a.zip"));
    dialog.edtPassword->setText("secret");
    dialog.cbxEncryptionAlgorithm->setCurrentText("Square");
    // The password is typed twice; a differing repeat keeps the dialog open with the focus on it.
    QTest::keyClicks(dialog.edtPasswordRepeat, "secreT");
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "The passwords do not match!");
    EXPECT_EQ(dialog.focusWidget(), dialog.edtPasswordRepeat);
    EXPECT_TRUE(dialog.isVisible());
    // "Show passwords" lets both be read back.
    EXPECT_EQ(dialog.edtPasswordRepeat->echoMode(), QLineEdit::Password);
    // A real mouse click at x=8, half the height down, lands inside the checkbox and toggles it
    // through mouse handling rather than through click().
    QTest::mouseClick(dialog.chbShowPassword, Qt::LeftButton, Qt::NoModifier, QPoint(8, dialog.chbShowPassword->height() / 2));
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.edtPasswordRepeat->echoMode(), QLineEdit::Normal);
    // Backspace removes the "T", and Key_T without a modifier types a lowercase "t", so the repeat
    // becomes "secret".
    QTest::keyClick(dialog.edtPasswordRepeat, Qt::Key_Backspace);
    QTest::keyClick(dialog.edtPasswordRepeat, Qt::Key_T);
    Button(&dialog, "btnOK")->click();
    // Once every check passes, the dialog accepts and hides itself, and no further message is
    // sent.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    const TNewArchiveData d = dialog.Data();
    EXPECT_EQ(d.FileName, dir / "a.zip.kvx");
    EXPECT_EQ(d.Password, "secret");
    EXPECT_EQ(d.EncryptionAlgorithm, "Square");
    EXPECT_EQ(messages.size(), 3u);
}

// Index 1 has no item in a one-item combo box, so nothing is selected (-1), and Data() returns -1
// rather than the 1 it was given.
TEST(SettingsDialogUi, BothMessagesAndNoLanguageForGerman) {
    test::TTestDir dir;
    std::vector<std::string> messages;
    TSettingsData data;
    data.LanguageIndex = 1;  // German has no item
    data.DoubleClickIndex = 2;
    ui::TfrmSettings dialog(nullptr, data, [&](const std::string& m) { messages.push_back(m); }, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Settings");
    EXPECT_EQ(dialog.cbxLanguage->count(), 1);
    EXPECT_EQ(dialog.cbxLanguage->currentIndex(), -1);
    EXPECT_EQ(dialog.cbxDoubleclick->currentText().toStdString(), "Extract File");

    // Both empty directories are reported on a single click, template first, and the dialog stays
    // open.
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages, (std::vector<std::string>{"Specify the template directory!", "Specify the temporary directory!"}));
    EXPECT_TRUE(dialog.isVisible());

    // The same existing directory satisfies both fields.
    dialog.edtTemplDir->setText(QString::fromStdString(dir.Path()));
    dialog.edtTmpDir->setText(QString::fromStdString(dir.Path()));
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Data().LanguageIndex, -1);
    EXPECT_EQ(dialog.Data().TemplateDir, dir.Path());
}

TEST(PasswordDialogUi, CaptionAndStars) {
    // The caption passed to the constructor becomes the window title; the dialog needs no show()
    // for these checks.
    ui::TFPassword dialog(nullptr, "Open Archive");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Open Archive");
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    dialog.edtPassword->setText("pw");
    EXPECT_EQ(dialog.Password().toStdString(), "pw");
}

}  // namespace
}  // namespace sorvel
