// The Extract and Delete dialogs driven through their real widgets.
#include "ui/FilesDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/TestDir.h"

namespace sorvel {
namespace {

// findChild searches every descendant, not only direct children, so each button name used here
// must be unique within the dialog.
QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }

// OK runs its checks in a fixed order: an empty target, then a folder that does not exist, then
// empty masks. Each failure sends one message to the sink, moves the focus to the failing field
// and keeps the dialog open, which is why three messages are counted at the end.
TEST(ExtractDialogUi, InitialFieldsChecksAndHelp) {
    test::TTestDir dir;
    std::vector<std::string> messages;
    std::vector<int> help;
    ui::TFExtract dialog(nullptr, TExtractData{}, [&](const std::string& m) { messages.push_back(m); },
                         [&](int c) { help.push_back(c); });
    // Declining the create question makes a missing folder fail as "Invalid directory!" instead of
    // being created.
    dialog.AskCreateDirectory = [](const std::string&) { return false; };  // declined: the check reports it
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Extract File(s)");
    EXPECT_TRUE(dialog.grpFiles->rdbAllFiles->isChecked());
    // Nothing is lost by default: a question before a file is replaced, and every item in its folder.
    EXPECT_EQ(dialog.cbxOverwriteMode->currentText().toStdString(), "Prompt");
    // The overwrite list has five modes. "Prompt" is the one shown when the data is left at its
    // defaults.
    EXPECT_EQ(dialog.cbxOverwriteMode->count(), 5);
    EXPECT_TRUE(dialog.chbUserFolderNames->isChecked());
    EXPECT_EQ(dialog.chbUserFolderNames->text().toStdString(), "Use &folder names");

    Button(&dialog, "btnHelp")->click();
    EXPECT_EQ(help, std::vector<int>{1060});

    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "Specify the directory you want to extract the file!");
    // The failed check moves the focus to the field that needs fixing.
    EXPECT_EQ(dialog.focusWidget(), dialog.edtExtractTo);
    dialog.edtExtractTo->setText(QString::fromStdString(dir / "none"));
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "Invalid directory!");

    dialog.edtExtractTo->setText(QString::fromStdString(dir.Path()));
    // Text made only of spaces and line breaks holds no mask, so it counts as no search criteria
    // at all.
    dialog.grpFiles->memMasks->setPlainText("  \n\n");
    EXPECT_TRUE(dialog.grpFiles->rdbMasks->isChecked());  // typing chose "Masks:"
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(messages.back(), "No search criteria defined!");
    EXPECT_EQ(dialog.focusWidget(), dialog.grpFiles->memMasks);
    EXPECT_TRUE(dialog.isVisible());

    dialog.grpFiles->memMasks->setPlainText("*.txt\ndocs/*");
    // Data() keeps the raw combo index, and the mode is read back through OverwriteModeFromIndex
    // below.
    dialog.cbxOverwriteMode->setCurrentIndex(4);
    dialog.chbUserFolderNames->setChecked(true);
    Button(&dialog, "btnOK")->click();
    // The dialog is accepted only once every earlier check passes. It stays open after each failed
    // OK.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TExtractData d = dialog.Data();
    EXPECT_EQ(d.ExtractTo, dir.Path());
    EXPECT_EQ(d.Files.Choice, TFilesChoice::Masks);
    EXPECT_EQ(d.Files.MasksText, "*.txt\ndocs/*");
    EXPECT_EQ(OverwriteModeFromIndex(d.OverwriteModeIndex), omPrompt);
    EXPECT_TRUE(d.UseFolderNames);
    // Exactly one message comes from each failed OK (empty target, invalid directory, empty
    // masks); the accepted OK adds none.
    EXPECT_EQ(messages.size(), 3u);
}

// The Delete dialog opens on the choice passed in with its data. With Masks chosen and an empty
// memo, OK is refused; with All files chosen, OK passes with no masks at all.
TEST(DeleteDialogUi, SelectedChoiceAndTheMaskCheck) {
    std::vector<std::string> messages;
    std::vector<int> help;
    TDeleteData data;
    data.Files.Choice = TFilesChoice::SelectedFiles;
    ui::TFDelete dialog(nullptr, data, [&](const std::string& m) { messages.push_back(m); },
                        [&](int c) { help.push_back(c); });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Delete File(s)");
    EXPECT_TRUE(dialog.grpFiles->rdbSelectedFiles->isChecked());
    EXPECT_EQ(dialog.grpFiles->rdbSelectedFiles->text().toStdString(), "&Selected files");
    Button(&dialog, "btnHelp")->click();
    // Each dialog passes its own help context to the help sink: 1050 here, 1060 for Extract.
    EXPECT_EQ(help, std::vector<int>{1050});
    dialog.grpFiles->rdbMasks->click();
    Button(&dialog, "btnOK")->click();
    // Only one message arrives, so the accepted OK after it reports nothing.
    EXPECT_EQ(messages, std::vector<std::string>{"No search criteria defined!"});
    dialog.grpFiles->rdbAllFiles->click();
    Button(&dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Data().Files.Choice, TFilesChoice::AllFiles);
}

}  // namespace
}  // namespace sorvel
