// The Add With Wildcards dialog (also in drop mode), the Add File(s) file dialog's panel and the template
// dialog, through their widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/TestDir.h"
#include "ui/AddFilesDialog.h"
#include "ui/TemplateDialog.h"

namespace sorvel {
namespace {

// Finds a push button of the dialog by its object name; the tests below click btnOK and btnHelp
// through it, and findChild gives nullptr when no child has the name.
QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }

// Walks through the OK checks in their order: the base directory first, then the search masks.
// Each failed check sends one message through the callback and moves the focus to the field it is
// about; only with both filled does the dialog accept.
TEST(AddFilesDialogUi, ChecksAndInitialValues) {
    test::TTestDir dir;
    std::vector<std::string> messages;
    std::vector<int> help;
    // The two lambdas stand in for the message box and the help viewer, recording each message
    // text and each help context number.
    ui::TFAddFiles dialog(nullptr, TAddFilesData{}, [&](const std::string& m) { messages.push_back(m); },
                          [&](int c) { help.push_back(c); });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Add With Wildcards");
    EXPECT_EQ(dialog.cbxStorePath->currentText().toStdString(), "None");
    EXPECT_EQ(dialog.cbxStorePath->count(), 3);
    EXPECT_FALSE(dialog.chbIncludeSubDirs->isChecked());
    EXPECT_EQ(dialog.memSearchMasks->lineWrapMode(), QPlainTextEdit::NoWrap);
    Button(&dialog, "btnHelp")->click();
    // This dialog's help context is 1040; the template dialog below passes 1090 when editing and
    // 1080 for a new template.
    EXPECT_EQ(help, std::vector<int>{1040});
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "Specify the base directory!");
    EXPECT_EQ(dialog.focusWidget(), dialog.edtBaseDir);
    // Any existing directory satisfies the first check, so the temporary test directory fills the
    // field.
    dialog.edtBaseDir->setText(QString::fromStdString(dir.Path()));
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "No search criteria defined!");
    EXPECT_EQ(dialog.focusWidget(), dialog.memSearchMasks);
    dialog.memSearchMasks->setPlainText("*.txt");
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// In drop mode the dropped paths become the masks and the base directory plays no part, so its
// field and the subfolder box are disabled and on OK only the masks are checked.
TEST(AddFilesDialogUi, DropModeDisablesTheBaseDirectoryAndKeepsLongPaths) {
    // 1 + 400 + 6 = 407 characters, which the masks field must show whole.
    const std::string longPath = "/" + std::string(400, 'p') + "/f.txt";
    std::vector<std::string> messages;
    ui::TFAddFiles dialog(nullptr, DropModeData({longPath, "/b"}), [&](const std::string& m) { messages.push_back(m); },
                          {});
    dialog.show();
    EXPECT_FALSE(dialog.edtBaseDir->isEnabled());
    EXPECT_FALSE(dialog.chbIncludeSubDirs->isEnabled());
    // Each dropped path is one line of the masks field, in the order given.
    EXPECT_EQ(dialog.memSearchMasks->toPlainText().toStdString(), longPath + "\n/b");
    dialog.memSearchMasks->clear();
    Button(&dialog, "btnOK")->click();
    // Only the masks message appears, so the disabled base directory field raises none.
    EXPECT_EQ(messages, std::vector<std::string>{"No search criteria defined!"});
    dialog.memSearchMasks->setPlainText("/b");
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting keeps the drop-mode flag in the data the dialog returns.
    EXPECT_TRUE(dialog.Data().DropMode);
}

// The file dialog is never shown; its extra store-path panel is read straight from its widgets.
TEST(AddFileDialogUi, TitleAndStorePathPanel) {
    ui::TOpenDialogStorePath dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Add File(s)");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog.cbxStorePath->count(), 2);
    EXPECT_EQ(dialog.cbxStorePath->currentText().toStdString(), "None");
    EXPECT_EQ(dialog.StorePathIndex(), 0);
    // activated is a signal, called here to emit it as a user's choice would; setCurrentIndex
    // alone would not emit activated, and this emission is what moves StorePathIndex.
    dialog.cbxStorePath->activated(1);
    EXPECT_EQ(dialog.StorePathIndex(), 1);
}

TEST(TemplateDialogUi, LoadedFieldsChecksAndNoEncryptionForAMissingKey) {
    test::TTestDir dir;
    std::vector<std::string> messages;
    std::vector<int> help;
    TTemplateData data;
    data.Name = "Old";
    data.ArchivFile = dir / "t";
    data.BaseDir = dir.Path();
    data.SearchMasks = {"*.txt", "docs/*.doc"};
    data.EncryptionAlgorithm = "None";  // what an absent key reads as
    data.CompressionAlgorithm = "bzip";
    ui::TFEditTemplate dialog(nullptr, "Edit Template", data, [&](const std::string& m) { messages.push_back(m); },
                              [&](int c) { help.push_back(c); });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit Template");
    // A stored "None" matches no entry of the encryption box, so nothing is selected and the index
    // is -1.
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->currentIndex(), -1);
    // The stored "bzip" shows as the entry "BZIP", so the lookup ignores case.
    EXPECT_EQ(dialog.cbxCompressionAlgorithm->currentText().toStdString(), "BZIP");
    EXPECT_EQ(dialog.memSearchMasks->toPlainText().toStdString(), "*.txt\ndocs/*.doc");
    Button(&dialog, "btnHelp")->click();
    EXPECT_EQ(help, std::vector<int>{1090});
    // OK still demands a password although no encryption is selected; the failed check has already
    // added .kvx to the archive name, as the line after the message check shows.
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages, std::vector<std::string>{"Password is mandatory!"});
    EXPECT_EQ(dialog.edtFileName->text().toStdString(), dir / "t.kvx");
    dialog.edtPassword->setText("pw");
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TTemplateData d = dialog.Data();
    EXPECT_EQ(d.SearchMasks, (std::vector<std::string>{"*.txt", "docs/*.doc"}));
    // No selected encryption comes back as an empty string, not as the "None" that was read in.
    EXPECT_EQ(d.EncryptionAlgorithm, "");
    EXPECT_EQ(d.Password, "pw");
}

TEST(TemplateDialogUi, NewTemplateHelpAndInitialValues) {
    std::vector<int> help;
    // Built without show(): the values checked are set when the dialog is constructed.
    ui::TFEditTemplate dialog(nullptr, "New Template", TTemplateData{}, {}, [&](int c) { help.push_back(c); });
    EXPECT_EQ(dialog.cbxEncryptionAlgorithm->currentText().toStdString(), "Rijndael 256");
    EXPECT_EQ(dialog.cbxStorePath->currentText().toStdString(), "None");
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    Button(&dialog, "btnHelp")->click();
    EXPECT_EQ(help, std::vector<int>{1080});
}

}  // namespace
}  // namespace sorvel
