// The main window and its dialogs driven as a user drives them: mouse clicks and keys through Qt's
// input path (never a widget's signal emitted by hand), with the real engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "UiTestSupport.h"
#include "app/AppSettings.h"
#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"
#include "ui/AddFilesDialog.h"
#include "ui/ContentsList.h"
#include "ui/DialogSupport.h"
#include "ui/EnginePrompt.h"
#include "ui/FilesDialogs.h"
#include "ui/HelpViewer.h"
#include "ui/NewArchiveDialog.h"
#include "ui/OverwriteDialog.h"
#include "ui/PasswordDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/TemplateDialog.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Wraps test::WhenModal so that the answer runs only once the modal window is active, since keys
// sent earlier could go to another window. On a timeout it records a failure but still runs the
// answer.
void WhenModal(std::function<void(QWidget*)> answer) {
    test::WhenModal([answer](QWidget* modal) {
        // As a user would: keys go to the dialog once it is the active window.
        if (!QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }))
            ADD_FAILURE() << "the modal window never became active";
        answer(modal);
    });
}

// Types text key by key; letters beyond ASCII arrive as a keyboard layout delivers them, as text.
void TypeText(QWidget* widget, const QString& text) {
    // Goes through UTF-16 units. A character outside the basic plane arrives as two surrogate
    // halves, each sent as its own event.
    for (const QChar c : text) {
        // An ASCII character goes through keyClick's char overload, which maps it to a key code.
        // Any other character is sent with Key_unknown and its text, the way a keyboard layout
        // delivers composed letters.
        if (c.unicode() < 128) QTest::keyClick(widget, char(c.unicode()));
        else QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The widgets Tab visits from the one focused when the dialog appears, pressing Tab until the focus is
// back there (radio buttons of one group are one stop: the checked one).
std::vector<std::string> TabWalk(QWidget* dialog) {
    // Records the focused widget, presses Tab and repeats until the first widget is focused again,
    // so the first and last names are the same. After 40 presses it stops, so a focus chain that
    // never returns still ends.
    std::vector<std::string> names;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < 40; ++i) {
        QWidget* focused = QApplication::focusWidget();
        names.push_back(focused ? focused->objectName().toStdString() : "(none)");
        // i > 0 lets the starting widget be recorded at the start without ending the walk there.
        if (i > 0 && focused == first) break;
        // With nothing focused, the Tab goes to the dialog itself.
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Tab);
    }
    return names;
}

class RealInputTest : public ::testing::Test {
protected:
    void SetUp() override { StartWindow(); }

    // The restart test calls this again after destroying the window, so a new window starts on the
    // same directory and reads the state the old one saved.
    void StartWindow() {
        window = std::make_unique<ui::TQtMainWindow>(test::TestEnvironment(dir), test::TestOptions());
        window->ErrorSink = [this](const std::string& m) { errors.push_back(m); };
        window->show();
        // Waiting for the window to be exposed lets later mouse clicks reach mapped widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A new archive holding the given files (name, size), made through the New Archive dialog and
    // Add File(s).
    void MakeArchive(const std::vector<std::pair<std::string, int>>& files) {
        // Each source file is filled with its size in 'x' bytes, so a size in the list is also its
        // byte count.
        fs::create_directories(dir / "src");
        std::vector<std::string> paths;
        for (const auto& [name, size] : files) {
            std::ofstream(dir / ("src/" + name)) << std::string(size_t(size), 'x');
            paths.push_back(dir / ("src/" + name));
        }
        // The dialog is expected to open with the file name field focused. The name is typed into
        // whatever holds the focus, with a letter beyond ASCII so TypeText's text path is used.
        WhenModal([&](QWidget* w) {
            auto* dialog = dynamic_cast<ui::TFNewArchive*>(w);
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            // Typed at once: the file name field has the focus.
            QWidget* focused = QApplication::focusWidget();
            TypeText(focused, QString::fromStdString(dir / "fotos-\xc3\xbc" "ber"));
            const std::string typed = dialog->edtFileName->text().toStdString();
            dialog->edtPassword->setText("pw");
            dialog->edtPasswordRepeat->setText("pw");
            QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
            // If Return did not close the dialog, this reports what was typed and the last error,
            // then rejects, so the trigger below returns instead of blocking.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "still open: " << focused->objectName().toStdString() << " typed=" << typed << " now="
                              << dialog->edtFileName->text().toStdString() << " "
                              << (errors.empty() ? "" : errors.back());
                dialog->reject();
            }
        });
        window->Action(actNewArchive)->trigger();
        // The chooser is set after New Archive, so the following Add File(s) adds exactly these
        // paths.
        window->AddFilesChooser = [paths](TAddSingleFileData& d) {
            d.Files = paths;
            d.StorePathIndex = 0;
            return true;
        };
        window->Action(actAddSingleFile)->trigger();
        ASSERT_TRUE(errors.empty()) << errors[0];
    }

    // Reads cells in the list's display order, so a sort shows in the result.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int i = 0; i < window->List()->RowCount(); ++i) cells.push_back(window->List()->RowAt(i).Cells[size_t(column)]);
        return cells;
    }

    void ClickHeader(int column) {
        QHeaderView* header = window->List()->header();
        // Clicks the middle of the section, in the header viewport's coordinates.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ui::TContentsList* list = window->List();
        // The centre of the row's rectangle, with the modifiers given, as Ctrl+click for a
        // multiple selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->RowRect(row).center());
    }

    test::TTestDir dir;
    std::unique_ptr<ui::TQtMainWindow> window;
    std::vector<std::string> errors;
};

// Rows start sorted by name ascending. Sizes 10, 100 and 300 give b, c, a when sorted by size
// ascending and a, c, b when descending.
TEST_F(RealInputTest, HeaderClicksSortTheRowsAndShowTheArrow) {
    MakeArchive({{"b.txt", 10}, {"a.txt", 300}, {"c.txt", 100}});
    EXPECT_EQ(window->windowTitle().toStdString(), "fotos-\xc3\xbc" "ber.kvx - SORVEL Halvana Secure Archive 1.1");
    EXPECT_EQ(Column(colName), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    QHeaderView* header = window->List()->header();
    ClickHeader(colSize);  // the first click on a column sorts ascending
    EXPECT_EQ(Column(colName), (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), int(colSize));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(colSize);  // the next one turns it
    EXPECT_EQ(Column(colName), (std::vector<std::string>{"a.txt", "c.txt", "b.txt"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // A click on another column starts it ascending again.
    ClickHeader(colName);
    EXPECT_EQ(Column(colName), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), int(colName));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

// Each case builds a dialog and checks which field has the focus when it appears. If that field is
// a line edit, text is typed into it. Then Tab is walked through the dialog. An empty tabs list
// skips the exact-order check but keeps the checks on where the buttons come.
TEST_F(RealInputTest, KeysTypedAtOnceLandInTheFirstFieldAndTabFollowsTheLayout) {
    struct TCase {
        std::function<QDialog*()> make;
        std::string first;
        std::vector<std::string> tabs;  // Tab from the first field on
    };
    const ui::TErrorSink noError = [](const std::string&) {};
    const ui::THelpSink noHelp = [](int) {};
    std::vector<TCase> cases{
        {[&] { return new ui::TFNewArchive(nullptr, TNewArchiveData{}, noError, noHelp); }, "edtFileName",
         {"edtFileName", "edtFileNameBrowse", "cbxFormat", "cbxCompressionAlgorithm", "cbxCompressionLevel",
          "cbxEncryptionAlgorithm", "edtPassword", "edtPasswordRepeat", "chbShowPassword", "btnOK", "btnCancel",
          "btnHelp", "edtFileName"}},
        {[&] { return new ui::TFPassword(nullptr, "Open Archive"); }, "edtPassword",
         {"edtPassword", "btnOK", "btnCancel", "edtPassword"}},
        {[&] { return new ui::TFAddFiles(nullptr, TAddFilesData{}, noError, noHelp); }, "edtBaseDir", {}},
        {[&] { return new ui::TfrmSettings(nullptr, TSettingsData{}, noError, noHelp); }, "cbxLanguage", {}},
        {[&] { return new ui::TFEditTemplate(nullptr, "New Template", TTemplateData{}, noError, noHelp); },
         "edtTemplName", {}},
        {[&] { return new ui::TFExtract(nullptr, TExtractData{}, noError, noHelp); }, "edtExtractTo",
         {"edtExtractTo", "edtExtractToBrowse", "rdbAllFiles", "memMasks", "cbxOverwriteMode", "chbUserFolderNames",
          "btnOK", "btnCancel", "btnHelp", "edtExtractTo"}},
        {[&] { return new ui::TFDelete(nullptr, TDeleteData{}, noError, noHelp); }, "rdbAllFiles", {}},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        // The focus widget is null until the window is active, so this wait comes before reading
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << dialog->objectName().toStdString();
        EXPECT_EQ(focused->objectName().toStdString(), c.first) << dialog->objectName().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
            TypeText(focused, QString::fromUtf8("abc\xc3\xa9"));
            // endsWith allows any text the field held before typing.
            EXPECT_TRUE(edit->text().endsWith(QString::fromUtf8("abc\xc3\xa9")));
        }
        // Tab reaches the buttons last, and only after every field.
        const std::vector<std::string> walk = TabWalk(dialog.get());
        std::string trace;
        for (const auto& n : walk) trace += n + " ";
        if (!c.tabs.empty()) {
            EXPECT_EQ(walk, c.tabs) << dialog->objectName().toStdString();
        }
        // From the first btnOK to the entry before last, every name must start with "btn". The
        // last entry is the starting field again.
        const auto ok = std::find(walk.begin(), walk.end(), "btnOK");
        ASSERT_NE(ok, walk.end()) << dialog->objectName().toStdString();
        // walk.end() - 1 leaves out that repeated starting field.
        for (auto it = ok; it != walk.end() - 1; ++it)
            EXPECT_TRUE(it->rfind("btn", 0) == 0) << dialog->objectName().toStdString() << ": " << trace;
        EXPECT_EQ(walk.back(), c.first) << dialog->objectName().toStdString() << ": " << trace;
        dialog->reject();
    }
}

TEST_F(RealInputTest, PasswordTypedAtOnceOpensTheArchive) {
    MakeArchive({{"a.txt", 5}});
    const std::string file = dir / "fotos-\xc3\xbc" "ber.kvx";
    // Closing drops the archive name from the caption.
    window->Action(actCloseArchive)->trigger();
    EXPECT_EQ(window->windowTitle().toStdString(), "SORVEL Halvana Secure Archive 1.1");
    // The password question appears inside OpenArchiveFile. The keys go to the focused field, or
    // to the dialog when nothing has the focus.
    WhenModal([](QWidget* w) {
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : w, "pw");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
    });
    window->Main().OpenArchiveFile(file);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(window->List()->RowCount(), 1);
    // The opened file becomes the first entry of the recent menu.
    ASSERT_FALSE(window->RecentMenu()->actions().isEmpty());
    EXPECT_NE(window->RecentMenu()->actions().front()->text().indexOf("fotos-"), -1);
}

// Ctrl+O, the file's name typed into the file dialog and Return, as a user opens an archive. Any window
// that asks for a password afterwards is recorded and cancelled.
void OpenWithKeys(ui::TQtMainWindow& window, const std::string& file, bool& askedForPassword) {
    // chooser remembers the first modal, the file chooser, so the watcher leaves it alone.
    QWidget* chooser = nullptr;
    WhenModal([&file, &chooser](QWidget* modal) {
        chooser = modal;
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : modal, QString::fromStdString(file));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_Return);
    });
    // Lives for this opening only: any other modal window after the chooser is a question.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&chooser, &askedForPassword] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !chooser || modal == chooser) return;
        // Once true, askedForPassword stays true for the rest of the opening.
        askedForPassword = askedForPassword || dynamic_cast<ui::TFPassword*>(modal) != nullptr;
        // Every later dialog is rejected, so the opening goes on without an answer.
        if (auto* dialog = dynamic_cast<QDialog*>(modal)) dialog->reject();
    });
    watcher.start(10);
    window.activateWindow();
    // The Ctrl+O shortcut reaches the window only while it is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
}

// Each archive is written by the engine with BZIP and Twofish requested. Both ZIPs are expected to
// show Deflate, and the encrypted one AES-256, so the panels report what the items use.
TEST_F(RealInputTest, OpeningShowsTheAlgorithmsTheItemsUseAndAsksOnlyForAnEncryptedArchive) {
    const struct {
        const char* Name;
        bool Zip;
        const char* Password;
        const char* Compression;
        const char* Encryption;
    } cases[] = {
        {"plain.zip", true, "", "Deflate", "Not encrypted"},
        {"aes.zip", true, "pw", "Deflate", "AES-256"},
        {"open.kvx", false, "", "BZIP", "Not encrypted"},
    };
    for (const auto& c : cases) {
        const std::string file = dir / c.Name;
        {
            TDidoZovuvora engine;
            engine.SetFileName(file);
            engine.SetPassword(c.Password);
            engine.SetCompressionAlgorithm(caBZIP);
            engine.SetCryptoAlgorithm(caTwofish_256);
            // A single item of 4000 'n' bytes, so each archive shows one row.
            const auto fill = [&engine] { engine.AddFromString("notes.txt", std::string(4000, 'n')); };
            if (c.Zip) CreateZipArchive(engine, fill);
            else CreateTaggedArchive(engine, fill);
        }
        bool asked = false;
        OpenWithKeys(*window, file, asked);
        EXPECT_FALSE(asked) << c.Name;  // no archive password: a ZIP's items ask for theirs when read
        EXPECT_TRUE(errors.empty()) << c.Name << ": " << (errors.empty() ? "" : errors[0]);
        EXPECT_EQ(window->List()->RowCount(), 1) << c.Name;
        EXPECT_EQ(window->Panel(TPanel::Compression)->text().toStdString(), c.Compression) << c.Name;
        EXPECT_EQ(window->Panel(TPanel::Encryption)->text().toStdString(), c.Encryption) << c.Name;
        // Closing after each case lets the next one open in a clean window.
        window->Action(actCloseArchive)->trigger();
    }
}

// A .tar.gz opens read only: its rows are shown, the commands that would change it are not offered and say
// why, and a selection is extracted.
TEST_F(RealInputTest, TarGzOpensReadOnlyAndExtractsASelection) {
    fs::create_directories(dir / "src/sub");
    std::ofstream(dir / "src/a.txt") << "first";
    std::ofstream(dir / "src/b.txt") << "second";
    std::ofstream(dir / "src/sub/c.txt") << "third";
    const std::string file = dir / "download.tar.gz";
    // The system tar builds the archive, with the paths in single quotes for the shell.
    ASSERT_EQ(std::system(("tar -C '" + std::string(dir / "src") + "' -czf '" + file + "' a.txt b.txt sub").c_str()), 0);
    // Reads every byte of the archive. Comparing before and after shows that opening and
    // extracting wrote nothing into it.
    const auto bytes = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    bool asked = false;
    OpenWithKeys(*window, file, asked);
    EXPECT_FALSE(asked);
    ASSERT_TRUE(errors.empty()) << errors[0];
    const std::vector<std::string> names = Column(colName);
    ASSERT_NE(std::find(names.begin(), names.end(), "a.txt"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "b.txt"), names.end());
    // Each command that would change the archive is disabled, and its tooltip says why.
    for (TAppCommand c : {actAddSingleFile, actAddMultipleFiles, actDeleteFiles}) {
        EXPECT_FALSE(window->Action(c)->isEnabled()) << c;
        EXPECT_NE(window->Action(c)->toolTip().indexOf("read only"), -1) << window->Action(c)->toolTip().toStdString();
    }
    EXPECT_TRUE(window->Action(actExtractFiles)->isEnabled());
    EXPECT_TRUE(window->Action(actConvertArchive)->isEnabled());
    // Del on the list does nothing to it.
    ClickRow(int(std::find(names.begin(), names.end(), "a.txt") - names.begin()));
    QTest::keyClick(window->List()->viewport(), Qt::Key_Delete);
    EXPECT_EQ(window->List()->RowCount(), int(names.size()));

    const std::string out = dir / "out";
    fs::create_directories(out);
    // selectAll makes the typed path replace whatever the field proposed. Only a.txt is selected,
    // so only it is extracted.
    WhenModal([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>("edtExtractTo");
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(out));
        QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    std::ifstream extracted(out + "/a.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(extracted), {}), "first");
    EXPECT_FALSE(fs::exists(out + "/b.txt"));
    EXPECT_EQ(bytes(), before);

    // Convert... makes a native archive of it, which is then open and may be changed.
    const std::string converted = dir / "converted.kvx";
    WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<ui::TFNewArchive*>(w);
        ASSERT_NE(dialog, nullptr);
        // The proposed name drops both ".tar.gz" parts and uses ".kvx": download.tar.gz gives
        // download.kvx.
        EXPECT_EQ(dialog->edtFileName->text().toStdString(), std::string(dir / "download.kvx"));
        dialog->edtFileName->selectAll();
        QTest::keyClicks(dialog->edtFileName, QString::fromStdString(converted));
        dialog->edtPassword->setText("pw");
        dialog->edtPasswordRepeat->setText("pw");
        QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    });
    window->Action(actConvertArchive)->trigger();
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(window->windowTitle().toStdString(), "converted.kvx - SORVEL Halvana Secure Archive 1.1");
    // The converted archive lists the same rows, and the change commands come back with their
    // plain tooltips.
    EXPECT_EQ(Column(colName), names);
    EXPECT_TRUE(window->Action(actAddSingleFile)->isEnabled());
    EXPECT_EQ(window->Action(actAddSingleFile)->toolTip().toStdString(), "Add File(s)");
}

TEST_F(RealInputTest, HelpFromAModalDialogCanBeUsedAndClosed) {
    // The help file is looked for beside the program: a copy of the built one.
    fs::copy_file(std::string(SORVEL_BINARY_DIR) + "/ui/sorvel_en.hlp", dir / "bin/sorvel_en.hlp");
    bool viewerUsable = false;
    bool closedByClick = false;
    // The help button is pressed inside the open New Archive dialog, and the viewer's state is
    // checked before the dialog is rejected.
    WhenModal([&](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("btnHelp"), Qt::LeftButton);
        ui::THelpViewer* viewer = window->HelpViewer();
        ASSERT_NE(viewer, nullptr);
        // The viewer is usable only if it is the active modal widget, above the dialog that opened
        // it.
        viewerUsable = viewer->isVisible() && QApplication::activeModalWidget() == viewer;
        EXPECT_NE(viewer->Browser()->toPlainText().indexOf("New Archive"), -1);
        // A real click on the viewer's Close button: a window blocked by the dialog would not get it.
        QTest::mouseClick(viewer->CloseButton(), Qt::LeftButton);
        closedByClick = !viewer->isVisible();
        // After the viewer closes, the dialog is the modal window again.
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        static_cast<QDialog*>(w)->reject();
    });
    window->Action(actNewArchive)->trigger();
    EXPECT_TRUE(viewerUsable);
    EXPECT_TRUE(closedByClick);
}

// Input returns true when the dialog is accepted. The width is compared with the caption's pixel
// width, so the long title is not cut off.
TEST_F(RealInputTest, EnginePasswordPromptIsMaskedAndWideEnoughForItsCaption) {
    ui::TQtEnginePrompt prompt(window.get());
    const std::string caption = "Password for \"some/rather/long/folder/name/with/a/document.odt\"";
    int width = 0;
    int captionWidth = 0;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        mode = dialog->textEchoMode();
        width = dialog->width();
        captionWidth = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle());
        QTest::keyClicks(QApplication::focusWidget(), "s3cret");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    std::string value;
    EXPECT_TRUE(prompt.Input(caption, "Enter password: ", value));
    EXPECT_EQ(value, "s3cret");
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_GT(width, captionWidth);
}

TEST_F(RealInputTest, DraggingRowsOutGivesTheirFilesToTheDropTarget) {
    // The rows are sorted by name, so rows 0 and 2 are a.txt (30 bytes) and c.txt (10 bytes), and
    // b.txt is left out.
    MakeArchive({{"a.txt", 30}, {"b.txt", 20}, {"c.txt", 10}});
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    ASSERT_EQ(window->List()->SelectedCount(), 2);
    // The drag data holds file URLs of extracted copies, and unique_ptr takes ownership of it.
    std::unique_ptr<QMimeData> data(window->List()->MakeDragData());
    ASSERT_NE(data, nullptr);

    // A drop target that copies what it gets, as a file manager does.
    const fs::path target = dir / "target";
    fs::create_directories(target);
    // Accepts a drag only when it carries URLs, and copies each local file into m_to under its own
    // name.
    class TDropTarget : public QWidget {
    public:
        explicit TDropTarget(fs::path to) : m_to(std::move(to)) { setAcceptDrops(true); }
        void dragEnterEvent(QDragEnterEvent* event) override {
            if (event->mimeData()->hasUrls()) event->acceptProposedAction();
        }
        void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
        void dropEvent(QDropEvent* event) override {
            for (const QUrl& url : event->mimeData()->urls()) {
                const fs::path from = url.toLocalFile().toStdString();
                fs::copy_file(from, m_to / from.filename());
            }
            event->acceptProposedAction();
        }

    private:
        fs::path m_to;
    } dropTarget(target);
    dropTarget.show();
    // The events a drag delivers to its target: enter, move, drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dropTarget, &enter);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dropTarget, &move);
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dropTarget, &drop);
    EXPECT_EQ(fs::file_size(target / "a.txt"), 30u);
    EXPECT_EQ(fs::file_size(target / "c.txt"), 10u);
    EXPECT_FALSE(fs::exists(target / "b.txt"));
    // The extracted copies live in the program's private temporary directory.
    for (const QUrl& url : data->urls())
        EXPECT_EQ(url.toLocalFile().toStdString().rfind(window->Main().PrivateTempDir(), 0), 0u);
}

TEST_F(RealInputTest, EnterRunsTheDoubleClickActionAndSelectAllHasItsOwnShortcut) {
    MakeArchive({{"a.txt", 3}, {"b.txt", 4}});
    std::vector<std::string> opened;
    window->DocumentSink = [&](const std::string& f) {
        opened.push_back(f);
        return true;
    };
    // The window is active again after the dialogs, so keys reach the list.
    window->activateWindow();  // back from the dialogs
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ClickRow(1);
    // Return runs the double-click action, here handing the row's file to DocumentSink.
    QTest::keyClick(window->List(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).filename(), "b.txt");
    // Ctrl+Shift+A selects every row.
    QTest::keyClick(window->List(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->List()->SelectedCount(), 2);

    std::vector<std::string> entries;
    // ListMenuShown receives each context menu as it is built, so its captions can be recorded.
    window->ListMenuShown = [&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) entries.push_back(a->text().toStdString());
    };
    const QRect r = window->List()->RowRect(0);
    // The context menu event is sent explicitly after the right click.
    QTest::mouseClick(window->List()->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, r.center(), window->List()->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(window->List()->viewport(), &menuEvent);
    // The "Extract to" entry carries the archive's base name followed by a slash.
    EXPECT_EQ(entries, (std::vector<std::string>{"E&xecute", "Open &With...", "&Extract File(s)", "Extract &Here",
                                                 "Ext&ract to fotos-\xc3\xbc" "ber/", "&Delete File(s)", "&Copy Name",
                                                 "Select A&ll", "Archive &Properties..."}));
}

TEST_F(RealInputTest, ExtractHereAndExtractToTheArchivesFolderFromTheListMenu) {
    MakeArchive({{"a.txt", 3}, {"b.txt", 4}});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The menu opened on a row, its entry chosen by its access key.
    const auto choose = [&](Qt::Key key) {
        window->ListMenuShown = [&, key](QMenu* menu) {
            QTimer::singleShot(0, menu, [menu, key] { QTest::keyClick(menu, key); });
            menu->exec(window->List()->viewport()->mapToGlobal(window->List()->RowRect(0).center()));
        };
        QTest::keyClick(window->List(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        const QRect r = window->List()->RowRect(0);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, r.center(), window->List()->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(window->List()->viewport(), &menuEvent);
    };
    // The archive holds loose files: "Extract to" gives them a folder named after it.
    choose(Qt::Key_R);
    EXPECT_EQ(fs::file_size(dir / "fotos-\xc3\xbc" "ber/a.txt"), 3u);
    EXPECT_EQ(fs::file_size(dir / "fotos-\xc3\xbc" "ber/b.txt"), 4u);
    choose(Qt::Key_H);
    EXPECT_EQ(fs::file_size(dir / "a.txt"), 3u);
    EXPECT_EQ(fs::file_size(dir / "b.txt"), 4u);
    // Again: the files there are the user's now, and nothing of theirs goes without the question.
    std::ofstream(dir / "a.txt") << "mine";
    int asked = 0;
    WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<ui::TFOverwrite*>(w);
        ASSERT_NE(dialog, nullptr);
        ++asked;
        // Skip All answers this and any later conflict, so the question appears once.
        QTest::mouseClick(dialog->btnSkipAll, Qt::LeftButton);
    });
    choose(Qt::Key_H);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fs::file_size(dir / "a.txt"), 4u);  // "mine"
}

TEST_F(RealInputTest, EscCancelsARunningCommand) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // With nothing running, Esc sets no flag. Only the busy state turns it into a cancel request.
    QTest::keyClick(window->List(), Qt::Key_Escape);
    EXPECT_FALSE(window->CancelRequested());  // nothing runs: Esc does nothing
    window->SetBusyCursor(true);
    QTest::keyClick(window->List(), Qt::Key_Escape);
    EXPECT_TRUE(window->CancelRequested());
    window->SetBusyCursor(false);
}

TEST_F(RealInputTest, ExtractOffersToCreateAMissingTargetFolder) {
    // Neither level of this folder exists yet, and its last part has a letter beyond ASCII.
    const std::string target = dir / "new/\xc3\xb6rdner";
    // On the first pass the question is declined: one message, no folder, the dialog not accepted.
    // On the second pass the folder is created and the dialog accepted.
    for (const bool yes : {false, true}) {
        std::vector<std::string> shown;
        TExtractData data;
        data.ExtractTo = target;
        ui::TFExtract dialog(nullptr, data, [&](const std::string& m) { shown.push_back(m); }, [](int) {});
        std::vector<std::string> asked;
        dialog.AskCreateDirectory = [&](const std::string& d) {
            asked.push_back(d);
            return yes;
        };
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        // The question receives the full target path as it was given.
        EXPECT_EQ(asked, std::vector<std::string>{target});
        EXPECT_EQ(fs::is_directory(target), yes);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, yes);
        if (!yes) {
            EXPECT_EQ(shown, std::vector<std::string>{"Invalid directory!"});
        }
        dialog.reject();
    }
}

// Size, a column width and a descending sort on Modified are saved when the window closes. A new
// window on the same directory restores them.
TEST_F(RealInputTest, WindowStateIsRestoredAfterARestart) {
    window->resize(700, 460);
    window->List()->header()->resizeSection(colType, 77);
    ClickHeader(colModified);
    ClickHeader(colModified);  // descending
    window->close();
    window.reset();
    StartWindow();
    EXPECT_EQ(window->size(), QSize(700, 460));
    EXPECT_EQ(window->List()->header()->sectionSize(colType), 77);
    EXPECT_EQ(window->List()->header()->sortIndicatorSection(), int(colModified));
    EXPECT_EQ(window->List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The restored sort reaches the main logic as well as the header.
    EXPECT_EQ(window->Main().Sort().Column, int(colModified));
    // The settings are read back from the file itself, not through the window.
    const TAppSettings options = ReadSettings(window->Main().SettingsFileName());
    EXPECT_EQ(options.DoubleClickBehaviour, 1);
}

}  // namespace
}  // namespace sorvel
