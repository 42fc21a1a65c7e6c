// The folder view driven by real keys and clicks: a folder row opens with Enter, Backspace and Alt+Up go
// back, the path bar and the flat view switch move the list, Ctrl+F filters, and a folder row dragged out
// gives the folder with its files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>

#include "UiTestSupport.h"
#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"
#include "ui/BrowseBar.h"
#include "ui/ContentsList.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::ShownWindow(test::TestEnvironment(dir), errors);
        archive = test::MakeFolderArchive(dir, "x.kvx", "pw",
                                          {{"docs/a.txt", "alpha"}, {"docs/sub/b.txt", "beta"}, {"top.txt", "top"}});
        test::OpenTyped(*window, archive, "pw");
        ASSERT_TRUE(errors.empty()) << errors[0];
        window->List()->setFocus();
    }

    std::string Names() {
        std::string out;
        for (int r = 0; r < window->List()->RowCount(); ++r)
            out += (r ? " " : "") + window->List()->RowAt(r).Cells[colName];
        return out;
    }
    std::string PathBar() {
        std::string out;
        for (QToolButton* b : window->Browse()->PathButtons()) out += (out.empty() ? "" : ">") + b->text().toStdString();
        return out;
    }
    int RowOf(const std::string& name) {
        for (int r = 0; r < window->List()->RowCount(); ++r)
            if (window->List()->RowAt(r).Cells[colName] == name) return r;
        return -1;
    }
    void ClickRow(const std::string& name) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        QTest::mouseClick(window->List()->viewport(), Qt::LeftButton, Qt::NoModifier, window->List()->RowRect(row).center());
    }

    test::TTestDir dir;
    std::unique_ptr<ui::TQtMainWindow> window;
    std::vector<std::string> errors;
    std::string archive;
};

TEST_F(BrowseTest, EnterOpensAFolderAndBackspaceAltUpAndThePathBarGoBack) {
    EXPECT_EQ(Names(), "docs top.txt");  // folders first
    EXPECT_EQ(PathBar(), "x.kvx");
    ClickRow("docs");
    QTest::keyClick(window->List(), Qt::Key_Return);
    EXPECT_EQ(Names(), "sub a.txt");
    EXPECT_EQ(PathBar(), "x.kvx>docs");
    ClickRow("sub");
    QTest::keyClick(window->List(), Qt::Key_Return);
    EXPECT_EQ(Names(), "b.txt");
    EXPECT_EQ(PathBar(), "x.kvx>docs>sub");
    QTest::keyClick(window->List(), Qt::Key_Backspace);
    EXPECT_EQ(PathBar(), "x.kvx>docs");
    EXPECT_EQ(Names(), "sub a.txt");
    QTest::keyClick(window->List(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(PathBar(), "x.kvx");
    // A double-click opens too; the archive's button goes back to the top.
    const QRect r = window->List()->RowRect(RowOf("docs"));
    // A double-click arrives after the press and release of its first click.
    QTest::mouseClick(window->List()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(window->List()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(PathBar(), "x.kvx>docs");
    QTest::mouseClick(window->Browse()->PathButtons().front(), Qt::LeftButton);
    EXPECT_EQ(Names(), "docs top.txt");
    // The flat view: every item, the path bar off; off again, the folder view is back.
    QCheckBox* flat = window->Browse()->FlatViewBox();
    QTest::mouseClick(flat, Qt::LeftButton, Qt::NoModifier, QPoint(8, flat->height() / 2));
    EXPECT_EQ(window->List()->RowCount(), 5);  // two folders and three files
    QTest::mouseClick(flat, Qt::LeftButton, Qt::NoModifier, QPoint(8, flat->height() / 2));
    EXPECT_EQ(Names(), "docs top.txt");
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowseTest, CtrlFFiltersAsYouTypeAndEscClearsIt) {
    QTest::keyClick(window->List(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* filter = window->Browse()->FilterField();
    ASSERT_TRUE(filter->hasFocus());
    QTest::keyClicks(filter, "TO");
    EXPECT_EQ(Names(), "top.txt");
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Backspace);
    EXPECT_EQ(Names(), "docs top.txt");
    QTest::keyClicks(filter, "zz");
    EXPECT_EQ(Names(), "");
    // The field's own clear button is named for a screen reader, and a click on it empties the filter.
    QToolButton* clear = filter->findChild<QToolButton*>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->accessibleName(), "Clear filter");
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(Names(), "docs top.txt");
    QTest::keyClicks(filter, "zz");
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(Names(), "docs top.txt");
    // In the flat view the path counts too.
    window->Browse()->FlatViewBox()->click();
    QTest::keyClicks(filter, "sub/");
    EXPECT_EQ(Names(), "b.txt");
}

TEST_F(BrowseTest, AFolderRowDraggedOutGivesTheFolderWithItsFiles) {
    ClickRow("docs");
    std::unique_ptr<QMimeData> data(window->List()->MakeDragData());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    const fs::path folder = data->urls().front().toLocalFile().toStdString();
    EXPECT_EQ(folder.filename(), "docs");
    EXPECT_EQ(test::FileText(folder / "a.txt"), "alpha");
    EXPECT_EQ(test::FileText(folder / "sub/b.txt"), "beta");
    // Inside the folder, a file row is the file alone.
    QTest::keyClick(window->List(), Qt::Key_Return);
    ClickRow("a.txt");
    data.reset(window->List()->MakeDragData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(fs::path(data->urls().front().toLocalFile().toStdString()).filename(), "a.txt");
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowseTest, ExtractingAFolderRowTakesWhatItHoldsAndDeletingItRemovesIt) {
    ClickRow("docs");
    QTest::keyClick(window->List(), Qt::Key_Return);
    ClickRow("sub");
    const fs::path target = dir / "out";
    fs::create_directories(target);
    test::WhenModal([&](QWidget* w) {
        auto* to = w->findChild<QLineEdit*>("edtExtractTo");
        ASSERT_NE(to, nullptr);
        to->setText(QString::fromStdString(target.string()));
        QTest::keyClick(to, Qt::Key_Return);
    });
    QTest::keyClick(window->List(), Qt::Key_E, Qt::ControlModifier);
    // Taken from the folder "docs": the rows land as it shows them.
    EXPECT_EQ(test::FileText(target / "sub/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(target / "docs"));
    EXPECT_FALSE(fs::exists(target / "a.txt"));

    ClickRow("sub");
    test::WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    QTest::keyClick(window->List(), Qt::Key_Delete);
    EXPECT_EQ(Names(), "a.txt");
    EXPECT_EQ(PathBar(), "x.kvx>docs");
    EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace
}  // namespace sorvel
