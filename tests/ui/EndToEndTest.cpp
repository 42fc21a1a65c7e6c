// The whole program through its real widgets and the real engine: create, add a directory, sort, extract
// everything, compare, delete one item, close and reopen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "UiTestSupport.h"
#include "ui/AddFilesDialog.h"
#include "ui/ContentsList.h"
#include "ui/FilesDialogs.h"
#include "ui/NewArchiveDialog.h"
#include "ui/PasswordDialog.h"

#include "platform/TestDir.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Wraps test::WhenModal and downcasts the modal widget to the expected dialog type. On a wrong
// type the assertion prints the widget's object name and returns from the lambda without calling
// answer. Each call comes before the action that opens the dialog, so the answer is in place when
// it appears.
template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> answer) {
    test::WhenModal([answer](QWidget* modal) {
        auto* dialog = dynamic_cast<Dialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->objectName().toStdString();
        answer(dialog);
    });
}

void ClickOk(QWidget* dialog) { dialog->findChild<QPushButton*>("btnOK")->click(); }

// Relative path -> contents of every file below root.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // A std::map keeps the keys sorted, so two trees compare equal regardless of directory
    // iteration order. Only regular files are read, so directories themselves never appear.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files[fs::relative(e.path(), root).string()] = s.str();
    }
    return files;
}


TEST(EndToEnd, CreateAddSortExtractDeleteReopen) {
    test::TTestDir dir;
    const fs::path src = dir / "src";
    test::WriteFile(src / "a.txt", "alpha");
    test::WriteFile(src / "big.bin", std::string(5000, 'x'));
    test::WriteFile(src / "docs/readme.md", "read me\n");
    test::WriteFile(src / "docs/deep/z.dat", std::string(300, 'z'));

    // The flat view lists items from every subdirectory, so RowCount counts the whole archive.
    ui::TQtMainWindow window(test::TestEnvironment(dir), test::TestOptions());
    window.Main().SetFlatView(true);  // every item at once
    std::vector<std::string> errors;
    window.ErrorSink = [&](const std::string& m) { errors.push_back(m); };
    window.show();

    const std::string archive = dir / "e2e.kvx";
    WhenModal<ui::TFNewArchive>([&](ui::TFNewArchive* d) {
        d->edtFileName->setText(QString::fromStdString(archive));
        d->cbxEncryptionAlgorithm->setCurrentText("Twofish 256");
        d->edtPassword->setText("secret");
        d->edtPasswordRepeat->setText("secret");
        ClickOk(d);
    });
    window.Action(actNewArchive)->trigger();
    // The streamed errors[0] is only evaluated when the assertion fails, that is, when errors is
    // not empty.
    ASSERT_TRUE(errors.empty()) << errors[0];

    WhenModal<ui::TFAddFiles>([&](ui::TFAddFiles* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Add With Wildcards");
        d->edtBaseDir->setText(QString::fromStdString(src.string()));
        d->memSearchMasks->setPlainText("*.*");
        d->chbIncludeSubDirs->setChecked(true);
        d->cbxStorePath->setCurrentText("Relative");
        ClickOk(d);
    });
    window.Action(actAddMultipleFiles)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];
    // Rows: a.txt, big.bin, readme.md, z.dat, and the directories docs and docs/deep.
    ASSERT_EQ(window.List()->RowCount(), 6);  // four files and the two directories

    // The first click sorts by size and the second reverses it. The files then run 5000, 300, 8
    // and 5 bytes, which puts big.bin at row 0 and a.txt at row 3.
    window.Main().HeaderClicked(colSize);
    window.Main().HeaderClicked(colSize);  // the second time: the largest first
    EXPECT_EQ(window.List()->RowAt(3).Cells[colName], "a.txt");
    EXPECT_EQ(window.List()->RowAt(0).Cells[colName], "big.bin");

    const fs::path out = dir / "out";
    fs::create_directories(out);
    WhenModal<ui::TFExtract>([&](ui::TFExtract* d) {
        EXPECT_TRUE(d->grpFiles->rdbAllFiles->isChecked());
        d->edtExtractTo->setText(QString::fromStdString(out.string()));
        // The extraction writes into out and must reproduce the source tree exactly, relative
        // paths included.
        d->chbUserFolderNames->setChecked(true);
        ClickOk(d);
    });
    window.Action(actExtractFiles)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(Tree(out), Tree(src));  // the check entry is not among them

    WhenModal<ui::TFDelete>([&](ui::TFDelete* d) {
        // The mask names one stored path, so exactly one row goes: 6 becomes 5.
        d->grpFiles->memMasks->setPlainText("docs/readme.md");
        ClickOk(d);
    });
    window.Action(actDeleteFiles)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(window.List()->RowCount(), 5);

    window.Action(actCloseArchive)->trigger();
    // Reopening asks for the password; accept() is called directly instead of going through an OK
    // button.
    WhenModal<ui::TFPassword>([](ui::TFPassword* d) {
        d->edtPassword->setText("secret");
        d->accept();
    });
    window.Main().OpenArchiveFile(archive);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(window.List()->RowCount(), 5);
    // The status panel shows the algorithm chosen at creation, read back from the reopened
    // archive.
    EXPECT_EQ(window.Panel(TPanel::Encryption)->text().toStdString(), "Twofish 256");
}

TEST(EndToEnd, DroppedFilesAreAddedWithTheirFullLongPaths) {
    test::TTestDir dir;
    // A path far longer than 253 characters.
    fs::path deep = dir.Path();
    // Five 60-character components plus separators already exceed 300 characters before the test
    // directory is prepended.
    for (int i = 0; i < 5; ++i) deep /= std::string(60, char('a' + i));
    test::WriteFile(deep / "dropped.txt", "dropped");
    test::WriteFile(dir / "b.txt", "b");
    ASSERT_GT((deep / "dropped.txt").string().size(), 253u);

    ui::TQtMainWindow window(test::TestEnvironment(dir), test::TestOptions());
    window.Main().SetFlatView(true);  // every item at once
    std::vector<std::string> errors;
    window.ErrorSink = [&](const std::string& m) { errors.push_back(m); };
    window.show();
    WhenModal<ui::TFNewArchive>([&](ui::TFNewArchive* d) {
        d->edtFileName->setText(QString::fromStdString(dir / "drop.kvx"));
        d->edtPassword->setText("pw");
        d->edtPasswordRepeat->setText("pw");
        ClickOk(d);
    });
    window.Action(actNewArchive)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((deep / "dropped.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString(dir / "b.txt"))});
    QWidget* target = window.List()->viewport();
    const QPointF at(10, 10);
    // The drag must be accepted on enter for the following drop to be meaningful.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    bool shown = false;
    WhenModal<ui::TFAddFiles>([&](ui::TFAddFiles* d) {
        shown = true;
        EXPECT_FALSE(d->edtBaseDir->isEnabled());
        // Dropped paths arrive newline-separated as masks, the base directory is disabled, and the
        // store path defaults to "None".
        EXPECT_EQ(d->memSearchMasks->toPlainText().toStdString(), (deep / "dropped.txt").string() + "\n" + (dir / "b.txt"));
        EXPECT_EQ(d->cbxStorePath->currentText().toStdString(), "None");
        d->cbxStorePath->setCurrentText("Absolute");  // the store path shown is the one used
        ClickOk(d);
    });
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QElapsedTimer clock;
    clock.start();
    while (window.List()->RowCount() < 2 && clock.elapsed() < 10000) QApplication::processEvents();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(window.List()->RowCount(), 2);
    std::vector<std::string> paths;
    // Path and Name cells are joined to rebuild each stored full path; both lists are sorted
    // because row order is not under test.
    for (int i = 0; i < 2; ++i) paths.push_back(window.List()->RowAt(i).Cells[colPath] + window.List()->RowAt(i).Cells[colName]);
    std::sort(paths.begin(), paths.end());
    // Full paths as the engine stores them: without the leading separator.
    std::vector<std::string> expected{(dir / "b.txt").substr(1), (deep / "dropped.txt").string().substr(1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
}

}  // namespace
}  // namespace sorvel
