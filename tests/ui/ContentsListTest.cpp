// The contents list driven as a user drives it (clicks on the header and the rows, keys on the view) over an
// archive written by the engine: the locale's order with numbers by value, the direction of header clicks,
// the selection across sorts, the mark of encrypted items and the extraction of the selected rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "UiTestSupport.h"
#include "engine/DidoZovuvora.h"
#include "ui/ContentsList.h"
#include "ui/FilesDialogs.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// The one name given by escaped bytes, kept in a constant so the expected order can refer to it.
const std::string kGroesse = "Gr\xc3\xb6\xc3\x9f" "e.txt";

class ContentsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Another program's archive: no check entry, so it opens without a password question; one item is
        // encrypted all the same.
        archive = dir / "list.kvx";
        TDidoZovuvora engine;
        engine.SetFileName(archive);
        engine.OpenArchive();
        engine.BeginUpdate();
        // Each plain item is size bytes of x; the sizes give the size sort a distinct order, and
        // 11 and 12 tell the two readme.txt items apart.
        const std::pair<const char*, size_t> plain[] = {{"file10.txt", 5},  {"file2.txt", 50}, {"Hallo.txt", 7},
                                                         {"zeta.txt", 1},    {"Gamma.txt", 3},  {"a/readme.txt", 11},
                                                         {"b/readme.txt", 12}};
        for (const auto& [name, size] : plain) engine.AddFromString(name, std::string(size, 'x'));
        // Items added from here on are encrypted: kGroesse and secret.txt, which with the seven
        // plain items make the 9 rows checked below.
        engine.SetPassword("pw");
        engine.AddFromString(kGroesse, "sealed");
        engine.AddFromString("secret.txt", "sealed too");
        engine.EndUpdate();
        engine.CloseArchive();

        window = std::make_unique<ui::TQtMainWindow>(test::TestEnvironment(dir), test::TestOptions());
        window->Main().SetFlatView(true);  // every item at once
        window->ErrorSink = [this](const std::string& m) { errors.push_back(m); };
        window->show();
        // Waits until the window is on screen, so the later clicks land on real widget
        // coordinates.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->Main().OpenArchiveFile(archive);
        ASSERT_TRUE(errors.empty()) << errors[0];
        list = window->List();
        ASSERT_EQ(list->RowCount(), 9);
    }

    // One cell per row in display order, so the vector follows the current sort.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int i = 0; i < list->RowCount(); ++i) cells.push_back(list->RowAt(i).Cells[size_t(column)]);
        return cells;
    }
    // Finds a row by its name and path cells; in the flat view the path cell is the folder part,
    // such as a/, and empty for top-level items. With no match it records a failure and returns
    // row 0, so the test goes on without an out-of-range index.
    int RowOf(const std::string& name, const std::string& path = "") {
        for (int i = 0; i < list->RowCount(); ++i)
            if (list->RowAt(i).Cells[colName] == name && list->RowAt(i).Cells[colPath] == path) return i;
        ADD_FAILURE() << "no row " << path << name;
        return 0;
    }
    // Names of the selected rows in the order SelectedRows gives them; the size sort test shows
    // that order follows the display.
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (const int row : list->SelectedRows()) names.push_back(list->RowAt(row).Cells[colName]);
        return names;
    }
    // Clicks the middle of a header section, in the header viewport's coordinates, as a user
    // clicks a column title.
    void ClickHeader(int column) {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Scrolls the row into view first, so that RowRect gives a point inside the visible viewport
    // for the click.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        list->scrollTo(list->Model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->RowRect(row).center());
    }

    test::TTestDir dir;
    std::string archive;
    std::unique_ptr<ui::TQtMainWindow> window;
    ui::TContentsList* list = nullptr;
    std::vector<std::string> errors;
};

using Names = std::vector<std::string>;

TEST_F(ContentsListTest, NamesSortByTheLocaleWithNumbersByValue) {
    // Case and accents second to the letters, "2" before "10"; equal names keep their order.
    const Names ascending{"file2.txt", "file10.txt", "Gamma.txt",  kGroesse,  "Hallo.txt",
                          "readme.txt", "readme.txt", "secret.txt", "zeta.txt"};
    EXPECT_EQ(Column(colName), ascending);
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(colName);  // the list is sorted by name already: the click turns it
    EXPECT_EQ(Column(colName), Names(ascending.rbegin(), ascending.rend()));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A new column starts ascending; b/ ends the list, after a/ and the empty top-level paths.
    ClickHeader(colPath);
    EXPECT_EQ(Column(colPath).back(), "b/");
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(ContentsListTest, AFirstClickSortsAscendingTheNextTurnsItAndTheSelectionStaysOnItsRows) {
    // Hallo.txt is clicked first and file10.txt is added with Ctrl, which also makes file10.txt
    // the current row.
    ClickRow(RowOf("Hallo.txt"));
    ClickRow(RowOf("file10.txt"), Qt::ControlModifier);
    ClickHeader(colSize);
    // The plain sizes run zeta 1, Gamma 3, file10 5, Hallo 7, the two readme 11 and 12, file2 50.
    EXPECT_EQ(Column(colName).front(), "zeta.txt");  // 1 byte
    EXPECT_EQ(Column(colName).back(), "file2.txt");  // 50 bytes
    EXPECT_EQ(list->header()->sortIndicatorSection(), int(colSize));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(SelectedNames(), (Names{"file10.txt", "Hallo.txt"}));  // 5 and 7 bytes
    EXPECT_EQ(list->RowAt(list->currentIndex().row()).Cells[colName], "file10.txt");
    ClickHeader(colSize);
    EXPECT_EQ(Column(colName).front(), "file2.txt");
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // In descending order the two selected rows swap places: the selection stays with its items,
    // not with row numbers.
    EXPECT_EQ(SelectedNames(), (Names{"Hallo.txt", "file10.txt"}));
    // A third click goes back to ascending, not to an unsorted list.
    ClickHeader(colSize);
    EXPECT_EQ(Column(colName).front(), "zeta.txt");
}

TEST_F(ContentsListTest, EncryptedItemsAreMarked) {
    // Indexes in the name column, the column whose tooltip, description and icon carry the mark.
    const QModelIndex secret = list->Model()->index(RowOf("secret.txt"), colName);
    const QModelIndex plain = list->Model()->index(RowOf("zeta.txt"), colName);
    EXPECT_TRUE(list->RowAt(secret.row()).Encrypted);
    EXPECT_FALSE(list->RowAt(plain.row()).Encrypted);
    EXPECT_EQ(secret.data(Qt::ToolTipRole).toString().toStdString(), "Encrypted");
    EXPECT_EQ(secret.data(Qt::AccessibleDescriptionRole).toString().toStdString(), "Encrypted");
    // An unencrypted row has no tooltip at all, not an empty one.
    EXPECT_FALSE(plain.data(Qt::ToolTipRole).isValid());
    // The same type, another picture: the icon carries the mark.
    const QIcon marked = secret.data(Qt::DecorationRole).value<QIcon>();
    const QIcon unmarked = plain.data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(marked.isNull());
    // The two icons are compared as rendered 16x16 images.
    EXPECT_NE(marked.pixmap(16, 16).toImage(), unmarked.pixmap(16, 16).toImage());
}

TEST_F(ContentsListTest, SelectedRowsInTwoFoldersAreExtractedAndNothingElse) {
    // The same name in two folders; the path argument picks each one.
    ClickRow(RowOf("readme.txt", "a/"));
    ClickRow(RowOf("readme.txt", "b/"), Qt::ControlModifier);
    ASSERT_EQ(list->SelectedCount(), 2);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    bool offered = false;
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<ui::TFExtract*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Read before OK: with rows selected the dialog is expected to preselect the Selected
        // files choice.
        offered = dialog->grpFiles->rdbSelectedFiles->isChecked();
        dialog->edtExtractTo->setText(QString::fromStdString(out.string()));
        // With folder names on, each file lands under its own folder, so the two readme.txt do not
        // collide.
        dialog->chbUserFolderNames->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    list->setFocus();
    window->Action(actExtractFiles)->trigger();
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(offered);
    std::vector<std::string> files;
    // Every regular file under out, relative to it and then sorted, so anything extracted beyond
    // the two is noticed.
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(out).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Names{"a/readme.txt", "b/readme.txt"}));
    // 12 bytes is the size of the b/ item, so b/readme.txt holds its own data and not the 11 bytes
    // of the a/ one.
    EXPECT_EQ(fs::file_size(out / "b/readme.txt"), 12u);
}

}  // namespace
}  // namespace sorvel
