// Execute Template and Execute File through the main window with the real engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "UiTestSupport.h"
#include "app/templates/TemplateFile.h"
#include "ui/ContentsList.h"
#include "ui/PasswordDialog.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TemplateRun, CreatesTheArchiveWithItsStorePathAndPasswordThenExecuteOpensAnItem) {
    test::TTestDir dir;
    Write(dir / "src/one.txt", "one");
    Write(dir / "src/sub/two.txt", "two");
    Write(dir / "target.kvx", "an old file that the run replaces");

    ui::TQtMainWindow window(test::TestEnvironment(dir), test::TestOptions());
    window.Main().SetFlatView(true);  // every item at once
    std::vector<std::string> errors, opened;
    window.ErrorSink = [&](const std::string& m) { errors.push_back(m); };
    window.DocumentSink = [&](const std::string& f) {
        opened.push_back(f);
        return true;
    };
    window.show();

    TTemplateData t;
    t.Name = "Job";
    t.ArchivFile = dir / "target.kvx";
    t.BaseDir = dir / "src";
    t.SearchMasks = {"*.txt"};
    t.IncludeSubDirs = true;
    t.EncryptionAlgorithm = "Blowfish";
    t.Password = "tpw";
    t.StorePath = "Absolute";  // what the template shows is what it stores
    SaveTemplate(window.Main().TemplateDir(), t);
    window.Main().LoadTemplateList();
    EXPECT_EQ(window.TemplateList()->currentText().toStdString(), "Job");

    window.Action(actExecuteTemplate)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(window.List()->RowCount(), 2);
    EXPECT_EQ(window.Panel(TPanel::Encryption)->text().toStdString(), "Blowfish");
    EXPECT_TRUE(window.Action(actCloseArchive)->isEnabled());
    // An archive made by a template is open like any other: it takes dropped files too.
    EXPECT_TRUE(window.List()->acceptDrops());
    EXPECT_EQ(window.windowTitle().toStdString(), "target.kvx - SORVEL Halvana Secure Archive 1.1");
    // Full paths whatever "StorePath" said.
    int twoRow = -1;
    for (int i = 0; i < 2; ++i)
        if (window.List()->RowAt(i).Cells[colName] == "two.txt") twoRow = i;
    ASSERT_GE(twoRow, 0);
    EXPECT_EQ(window.List()->RowAt(twoRow).Cells[colPath], (dir / "src/sub/").substr(1));

    // A double-click (setting 1) puts the item with its path into a fresh private folder and opens it.
    window.List()->selectionModel()->select(window.List()->Model()->index(twoRow, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.Main().DoubleClicked();
    ASSERT_TRUE(errors.empty()) << errors[0];
    const std::string copy = window.Main().PrivateTempDir() + "/open1/" + (dir / "src/sub/two.txt").substr(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).lexically_normal(), fs::path(copy).lexically_normal());
    EXPECT_EQ(Read(copy), "two");

    // The new archive opens with the template's password only.
    window.Action(actCloseArchive)->trigger();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* d = dynamic_cast<ui::TFPassword*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            d->edtPassword->setText("tpw");
            d->accept();
        }
    });
    timer->start(10);
    window.Main().OpenArchiveFile(t.ArchivFile);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(window.List()->RowCount(), 2);
}

}  // namespace
}  // namespace sorvel
