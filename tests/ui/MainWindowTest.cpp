// The main window's captions, menus, shortcuts, toolbar order, list columns and status area.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QWidgetAction>

#include "UiTestSupport.h"
#include "ui/ContentsList.h"

namespace sorvel {
namespace {

// One menu item as it is compared: the caption with its mnemonic ampersands kept, and the shortcut
// in QKeySequence's portable text form.
struct TEntry {
    std::string caption;
    std::string shortcut;  // "" for none; "-" marks a separator
};

// Walks the actions in menu order, separators included, so the expected lists must match position
// by position.
std::vector<TEntry> MenuEntries(QMenu* menu) {
    std::vector<TEntry> out;
    for (QAction* a : menu->actions()) {
        // A separator gets "-" in both fields, so it matches the {"-", "-"} rows of the expected
        // table.
        if (a->isSeparator()) out.push_back({"-", "-"});
        else out.push_back({a->text().toStdString(), a->shortcut().toString().toStdString()});
    }
    return out;
}

// The tooltip a button shows when the mouse rests on it ("" for none).
std::string ShownTooltip(QWidget* button) {
    // A sentinel tooltip is shown first. If the button supplies no tooltip of its own,
    // QToolTip::text() still holds the sentinel, and the helper returns "".
    const QString sentinel = "no tooltip";
    QToolTip::showText(button->mapToGlobal(QPoint(2, 2)), sentinel, button);
    // This synthetic help event is what a resting mouse sends. A button with a tooltip replaces
    // the shown text while handling it.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    const QString text = QToolTip::text();
    return text == sentinel ? std::string() : text.toStdString();
}

// Each test gets a fresh test directory and a window built on it. dir is declared before window,
// so it is built first and destroyed last.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }
    test::TTestDir dir;
    ui::TQtMainWindow window{test::TestEnvironment(dir), test::TestOptions()};
};

TEST_F(MainWindowTest, CaptionSizeAndMenus) {
    // Without an open archive the caption is the product name alone. An open archive's file name
    // is put in front of it.
    EXPECT_EQ(window.windowTitle().toStdString(), "SORVEL Halvana Secure Archive 1.1");
    // 780 by 469 is the size when no earlier window state has been saved.
    EXPECT_EQ(window.size(), QSize(780, 469));
    EXPECT_FALSE(window.windowIcon().pixmap(16, 16).isNull());

    const std::vector<std::pair<std::string, std::vector<TEntry>>> expected{
        {"&File",
         {{"&New Archive", "Ctrl+N"},
          {"&Open Archive", "Ctrl+O"},
          {"Open &Recent", ""},
          {"&Close Archive", "Ctrl+C"},
          {"-", "-"},
          {"&Add File(s)", "Ctrl+A"},
          {"Add With &Wildcards", "Ctrl+W"},
          {"&Delete File(s)", "Del"},
          {"&Extract File(s)", "Ctrl+E"},
          {"Extract &Here", ""},
          {"Ext&ract to Folder", ""},
          {"&Test Archive", "Ctrl+T"},
          {"Select A&ll", "Ctrl+Shift+A"},
          {"Con&vert...", ""},
          {"-", "-"},
          {"Open &With...", ""},
          {"Archive &Properties...", "Alt+Return"},
          {"-", "-"},
          {"E&xit", "Ctrl+Q"}}},
        {"&Template",
         {{"&New Template", "Ctrl+Shift+N"},
          {"&Edit Template", "Ctrl+Shift+E"},
          {"&Delete Template", "Ctrl+Shift+D"},
          {"-", "-"},
          {"E&xecute Template", "Ctrl+Shift+X"}}},
        {"&Settings", {{"&Options...", ""}}},
        {"&Help", {{"&Help...", "F1"}, {"&About...", ""}, {"&Support (bugs/suggestions)...", ""}}},
    };
    // Each top-level menu appears on the menu bar as an action whose menu() holds the items.
    const QList<QAction*> menus = window.menuBar()->actions();
    // ASSERT here keeps the loop below from indexing past either list.
    ASSERT_EQ(menus.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(menus[qsizetype(i)]->text().toStdString(), expected[i].first);
        const auto entries = MenuEntries(menus[qsizetype(i)]->menu());
        // Stops this menu before entries and expected entries are indexed by the same j.
        ASSERT_EQ(entries.size(), expected[i].second.size()) << expected[i].first;
        for (size_t j = 0; j < entries.size(); ++j) {
            EXPECT_EQ(entries[j].caption, expected[i].second[j].caption);
            EXPECT_EQ(entries[j].shortcut, expected[i].second[j].shortcut) << entries[j].caption;
        }
    }
}

TEST_F(MainWindowTest, ToolbarOrderWithSeparatorsAndTheTemplateList) {
    auto* bar = window.findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> items;
    // Classifies each toolbar action in order. A separator gives "|", a widget action gives its
    // widget's object name, and a combo box added as a widget gives its own object name. Any other
    // action gives the tooltip its button shows.
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) items.push_back("|");
        else if (auto* w = qobject_cast<QWidgetAction*>(a)) items.push_back(w->defaultWidget()->objectName().toStdString());
        else if (QWidget* w = bar->widgetForAction(a); w && qobject_cast<QComboBox*>(w)) items.push_back(w->objectName().toStdString());
        else items.push_back(ShownTooltip(bar->widgetForAction(a)));
    }
    // The empty string marks a button whose shown tooltip came back as the sentinel, that is,
    // none.
    const std::vector<std::string> expected{"New Archive", "Open Archive", "Close Archive", "|",
                                            "Add File(s)", "Add With Wildcards", "Delete File(s)", "Extract File(s)",
                                            "Test Archive", "|", "Exit", "|", "cbxTemplates", "|", "New Template", "Edit Template",
                                            "", "|", "Execute Template"};
    EXPECT_EQ(items, expected);
    // The template list has a fixed width of 160.
    EXPECT_EQ(window.TemplateList()->width(), 160);
}

TEST_F(MainWindowTest, ListColumnsAndStartStates) {
    ui::TContentsList* list = window.List();
    const char* headers[] = {"Name", "Type", "Modified", "Size", "Packed", "Rate", "Path"};
    // There are six widths for seven columns, so the width of the last column, Path, is not
    // checked.
    const int widths[] = {160, 50, 120, 80, 80, 60};
    ASSERT_EQ(list->model()->columnCount(), 7);
    for (int c = 0; c < 7; ++c) EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString().toStdString(), headers[c]);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(list->header()->sectionSize(c), widths[c]);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    // With no archive open, only commands that need no archive or template are enabled.
    for (TAppCommand c : {actNewArchive, actOpenArchive, actExit, actNewTemplate, actOptions})
        EXPECT_TRUE(window.Action(c)->isEnabled()) << CommandInfo(c).Name;
    for (TAppCommand c : {actCloseArchive, actAddSingleFile, actAddMultipleFiles, actExtractFiles, actDeleteFiles,
                          actEditTemplate, actDeleteTemplate, actExecuteTemplate})
        EXPECT_FALSE(window.Action(c)->isEnabled()) << CommandInfo(c).Name;
    // English is the checked language at start.
    EXPECT_TRUE(window.Action(actEnglish)->isChecked());
    EXPECT_FALSE(window.List()->acceptDrops());

    for (TPanel p : {TPanel::FileCount, TPanel::Compression, TPanel::Encryption, TPanel::Status})
        EXPECT_TRUE(window.Panel(p)->text().isEmpty());
    EXPECT_EQ(window.Progress()->value(), 0);
    EXPECT_EQ(window.Progress()->maximum(), 100);
    // isVisibleTo judges the button's own visibility relative to the window, so it is false while
    // the window is shown and the button hidden.
    EXPECT_FALSE(window.CancelButton()->isVisibleTo(&window));
}

// While busy, the commands are locked and Cancel is shown. An EnableCommand call made during that
// time is stored, not applied, and SetBusyCursor(false) applies it.
TEST_F(MainWindowTest, BusyStateOffersCancelAndLocksCommands) {
    window.SetBusyCursor(true);
    EXPECT_TRUE(window.CancelButton()->isVisibleTo(&window));
    EXPECT_FALSE(window.Action(actNewArchive)->isEnabled());
    window.EnableCommand(actCloseArchive, true);  // remembered, shown when the work ends
    EXPECT_FALSE(window.Action(actCloseArchive)->isEnabled());
    EXPECT_FALSE(window.CancelRequested());
    // The click only sets a flag, read back through CancelRequested.
    window.CancelButton()->click();
    EXPECT_TRUE(window.CancelRequested());
    window.SetBusyCursor(false);
    EXPECT_FALSE(window.CancelButton()->isVisibleTo(&window));
    EXPECT_TRUE(window.Action(actNewArchive)->isEnabled());
    EXPECT_TRUE(window.Action(actCloseArchive)->isEnabled());
}

}  // namespace
}  // namespace sorvel
