// What the program does with the user's files and archives, driven through the real widgets with keys and
// clicks and the real engine: extraction keeps every file by default and asks before replacing one, a new
// archive does not replace a file unasked, a damaged archive says so, Test Archive names the broken item,
// passwords, and the keys of the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "UiTestSupport.h"
#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"
#include "ui/ContentsList.h"
#include "ui/FilesDialogs.h"
#include "ui/NewArchiveDialog.h"
#include "ui/OverwriteDialog.h"
#include "ui/TestResultDialog.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Writes text as the whole file, creating its folders first; the temporary stream is flushed and
// closed at the end of the statement.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Repeatable bytes from a seed: each step multiplies and adds to the seed and keeps bits 16 and
// up, cut to a char. For seed 1 the first step gives 1103527590, shifted 16838, whose low byte 198
// becomes the first char. The same seed gives the same text on every run.
std::string Noise(size_t size, uint32_t seed) {
    std::string text(size, '\0');
    for (char& c : text) {
        seed = seed * 1103515245 + 12345;
        c = char(seed >> 16);
    }
    return text;
}

// The modal windows one command opens, answered in turn as a user answers them: each step gets the next
// modal window once it is active.
class TModalScript {
public:
    using TStep = std::function<void(QWidget*)>;
    // Polling starts at once, every 10 ms. The steps run from the timer, so they fire inside the
    // modal loop of the command under test; the script must outlive that command, which is why
    // each test keeps it in a scope around the one key press.
    explicit TModalScript(std::deque<TStep> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    // Steps not yet used; 0 after a command means every expected window appeared and was answered.
    size_t Left() const { return m_steps.size(); }

private:
    // Answers a modal window only when it is also the active window, so keys reach it, and only
    // when it is not the window answered last; a window shown again after another one counts as
    // new. With no steps left, further windows stay open.
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last.data() || QApplication::activeWindow() != modal) return;
        if (m_steps.empty()) return;
        // Recorded before the step runs, so the same window is never handed to a second step.
        m_last = modal;
        // Taken off the queue before it runs, so Left counts the step as used even when its
        // assertions return early.
        TStep step = std::move(m_steps.front());
        m_steps.pop_front();
        step(modal);
    }
    std::deque<TStep> m_steps;
    // QPointer turns null when that window is destroyed, so a later window at the same address is
    // not mistaken for it.
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

// One keyClick per character, so the text arrives as typed keys at the widget rather than being
// set on it.
void TypeInto(QWidget* widget, const std::string& text) {
    for (const char c : text) QTest::keyClick(widget, c);
}

class DataSafetyTest : public ::testing::Test {
protected:
    // errors receives the messages the window would otherwise show.
    void SetUp() override {
        window = test::ShownWindow(test::TestEnvironment(dir), errors);
    }

    // An archive of this program with the files (path below the source -> contents), stored with their
    // folders.
    std::string MakeArchive(const std::string& name, const std::string& password,
                            const std::map<std::string, std::string>& files) {
        return test::MakeFolderArchive(dir, name, password, files);
    }

    // Opens through the password prompt, typed.
    void Open(const std::string& archive, const std::string& password) {
        // Types into whatever has the focus, so the prompt must focus its password field by
        // itself; password is captured by reference, which holds because the script ends with this
        // function.
        TModalScript script({[&](QWidget*) {
            TypeInto(QApplication::focusWidget(), password);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }});
        window->Main().OpenArchiveFile(archive);
        // The keys go to the main window again once the prompt has closed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The Extract dialog's step: the target typed into the first field, folder names switched when asked,
    // then Enter.
    TModalScript::TStep ExtractStep(const fs::path& target, bool switchFolderNames = false) {
        // Captures by value: the step runs later, from the timer, after this function has
        // returned.
        return [target, switchFolderNames](QWidget* w) {
            auto* d = dynamic_cast<ui::TFExtract*>(w);
            ASSERT_NE(d, nullptr) << w->objectName().toStdString();
            if (switchFolderNames) {
                // Toggles the box as a user's click would; since the click leaves the focus on the
                // box, the directory field is clicked next.
                QTest::mouseClick(d->chbUserFolderNames, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(8, d->chbUserFolderNames->height() / 2));
                QTest::mouseClick(d->edtExtractTo, Qt::LeftButton);  // back into the directory field
            }
            // Relies on the directory field having the focus, which the dialog gives it on opening
            // or the click above gives it back.
            TypeInto(QApplication::focusWidget(), target.string());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
    }

    // A shortcut of the main window, typed once the window is active again (after a dialog has closed).
    void PressCtrl(Qt::Key key) {
        // Window shortcuts fire only in the active window, hence the wait before the key.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), key, Qt::ControlModifier);
    }
    // The status panel's text, which the commands below fill with their summaries.
    std::string Status() const { return window->Panel(TPanel::Status)->text().toStdString(); }

    test::TTestDir dir;
    std::unique_ptr<ui::TQtMainWindow> window;
    std::vector<std::string> errors;
};

TEST_F(DataSafetyTest, TwoSameNamedFilesInTwoFoldersBothArriveWithTheInitialChoices) {
    Open(MakeArchive("a.kvx", "pw", {{"a/readme.txt", "from a"}, {"b/readme.txt", "from b"}}), "pw");
    ASSERT_TRUE(errors.empty()) << errors[0];
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::string mode;
    bool folderNames = false;
    {
        TModalScript script({[&](QWidget* w) {
            auto* d = dynamic_cast<ui::TFExtract*>(w);
            ASSERT_NE(d, nullptr);
            // The dialog's initial choices are read before the step answers it.
            mode = d->cbxOverwriteMode->currentText().toStdString();
            folderNames = d->chbUserFolderNames->isChecked();
            ExtractStep(out)(w);
        }});
        // The script is used up within this scope; its timer stops when it is destroyed at the
        // closing brace.
        PressCtrl(Qt::Key_E);
    }
    EXPECT_EQ(mode, "Prompt");
    EXPECT_TRUE(folderNames);
    EXPECT_EQ(test::FileText(out / "a/readme.txt"), "from a");
    EXPECT_EQ(test::FileText(out / "b/readme.txt"), "from b");
    // The status gives the count of files and the target folder.
    EXPECT_EQ(Status(), "2 files extracted to " + out.string());

    // Without folder names the second one gets a free name before anything is written.
    const fs::path flat = dir / "flat";
    fs::create_directories(flat);
    {
        // true toggles the folder-name box, which starts checked as read above, so this run is
        // flat.
        TModalScript script({ExtractStep(flat, true)});
        PressCtrl(Qt::Key_E);
    }
    ASSERT_TRUE(errors.empty()) << errors[0];
    // The first readme.txt keeps its name and the second gets " (2)" before the extension: a's
    // content under the plain name, b's under the numbered one.
    EXPECT_EQ(test::FileText(flat / "readme.txt") + "|" + test::FileText(flat / "readme (2).txt"), "from a|from b");
    // Exactly two entries in the folder: no subfolders were made and no third file was left.
    EXPECT_EQ(std::distance(fs::directory_iterator(flat), fs::directory_iterator()), 2);
}

TEST_F(DataSafetyTest, AnExistingFileIsReplacedOnlyAfterReplaceAndKeepBothMakesANumberedName) {
    // "new one" and "old one" are both 7 bytes, which is why both size labels read "7 bytes"
    // below.
    Open(MakeArchive("a.kvx", "pw", {{"one.txt", "new one"}, {"two.txt", "new two"}}), "pw");
    const fs::path out = dir / "out";
    // Puts back the two old files, so every run meets both as existing.
    const auto reset = [&] {
        fs::remove_all(out);
        Write(out / "one.txt", "old one");
        Write(out / "two.txt", "old two");
    };
    reset();
    // The names the questions were about, in order.
    std::vector<std::string> asked;
    // Makes a step for one overwrite question: records which file its heading named, checks both
    // sizes, then clicks the named button or, with an empty name, presses Enter. button points at
    // a string literal, so copying the pointer is enough.
    const auto answer = [&](const char* button) {
        return [&asked, button](QWidget* w) {
            auto* d = dynamic_cast<ui::TFOverwrite*>(w);
            ASSERT_NE(d, nullptr) << w->objectName().toStdString();
            const QString heading = d->findChild<QLabel*>("labHeading")->text();
            // Any heading without one.txt is taken as the two.txt question.
            asked.push_back(heading.contains("one.txt") ? "one.txt" : "two.txt");
            EXPECT_EQ(d->findChild<QLabel*>("labExistingSize")->text().toStdString(), "7 bytes");
            EXPECT_EQ(d->findChild<QLabel*>("labNewSize")->text().toStdString(), "7 bytes");
            if (*button) QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
            else QTest::keyClick(d, Qt::Key_Return);  // Enter: Skip, which loses nothing
        };
    };
    {
        // Two Enter answers skip both files.
        TModalScript script({ExtractStep(out), answer(""), answer("")});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 0u);
    }
    EXPECT_EQ(test::FileText(out / "one.txt") + "|" + test::FileText(out / "two.txt"), "old one|old two");
    // Skipped files count as existing files kept, and "0 of 2" shows that nothing was written.
    EXPECT_EQ(Status(), "0 of 2 files extracted to " + out.string() + "; 2 existing files kept");

    asked.clear();
    {
        TModalScript script({ExtractStep(out), answer("btnReplace"), answer("btnKeepBoth")});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 0u);
    }
    ASSERT_EQ(asked.size(), 2u);
    // The order of the questions is taken from their headings, not assumed. Example: asked one.txt
    // then two.txt gives replaced one.txt, now "new one", and kept two.txt, still "old two", with
    // "two (2).txt" holding "new two"; substr(0, 3) cuts each name to its stem.
    const std::string replaced = asked[0], kept = asked[1];
    EXPECT_EQ(test::FileText(out / replaced), "new " + replaced.substr(0, 3));
    EXPECT_EQ(test::FileText(out / kept), "old " + kept.substr(0, 3));
    EXPECT_EQ(test::FileText(out / (kept.substr(0, 3) + " (2).txt")), "new " + kept.substr(0, 3));

    // Esc cancels the whole command: no second question, nothing replaced.
    reset();
    asked.clear();
    {
        // The third step fails the test if any question follows the Esc; it is not expected to
        // run, so one step is left.
        TModalScript script({ExtractStep(out), [&](QWidget* w) {
                                 asked.push_back("esc");
                                 QTest::keyClick(w, Qt::Key_Escape);
                             },
                             [&](QWidget* w) {
                                 ADD_FAILURE() << "asked again after Esc: " << w->objectName().toStdString();
                                 static_cast<QDialog*>(w)->reject();
                             }});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 1u);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"esc"});
    EXPECT_EQ(test::FileText(out / "one.txt") + "|" + test::FileText(out / "two.txt"), "old one|old two");
    // Cancelling keeps whatever was written before, here nothing, and the status says so.
    EXPECT_EQ(Status(), "Cancelled: the files extracted so far stay");
}

TEST_F(DataSafetyTest, NewArchiveOverAnExistingFileLeavesItByteIdenticalAfterNo) {
    const fs::path existing = dir / "precious.kvx";
    Write(existing, "precious bytes");
    std::string question;
    int dialogs = 0;
    {
        // The same step serves both appearances of the new-archive dialog; the counter tells the
        // first, filled in, from the second, closed with Esc.
        const auto fill = [&](QWidget* w) {
            auto* d = dynamic_cast<ui::TFNewArchive*>(w);
            ASSERT_NE(d, nullptr);
            ++dialogs;
            if (dialogs == 2) {  // shown again after No, with the name kept
                EXPECT_EQ(d->edtFileName->text().toStdString(), existing.string());
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            // The file name field has the focus when the dialog opens; the two passwords are typed
            // into their fields directly.
            TypeInto(QApplication::focusWidget(), existing.string());
            QTest::keyClicks(d->edtPassword, "pw");
            QTest::keyClicks(d->edtPasswordRepeat, "pw");
            QTest::keyClick(d->edtPasswordRepeat, Qt::Key_Return);
        };
        TModalScript script({fill,
                             [&](QWidget* w) {
                                 auto* box = qobject_cast<QMessageBox*>(w);
                                 ASSERT_NE(box, nullptr);
                                 question = box->text().toStdString();
                                 QTest::keyClick(box, Qt::Key_Return);  // the default answer: No
                             },
                             fill});
        PressCtrl(Qt::Key_N);
        EXPECT_EQ(script.Left(), 0u);
    }
    // rfind at position 0 is a starts-with check: the question must begin with Replace and the
    // full path.
    EXPECT_EQ(question.rfind("Replace " + existing.string() + "?", 0), 0u) << question;
    EXPECT_EQ(test::FileText(existing), "precious bytes");
    // After No and then Esc, no archive is open.
    EXPECT_FALSE(window->Action(actCloseArchive)->isEnabled());
}

TEST_F(DataSafetyTest, ATruncatedArchiveShowsTheWarningAtOpenAndInTheStatusArea) {
    std::map<std::string, std::string> files;
    // Five files of 8000 bytes each, from seeds 1 to 5, so no two are alike.
    for (int i = 0; i < 5; ++i) files["f" + std::to_string(i) + ".bin"] = Noise(8000, uint32_t(i + 1));
    const std::string archive = MakeArchive("cut.kvx", "pw", files);
    // Cut to three fifths, rounded down by integer division: a 50000-byte file would keep 30000.
    // The test expects the archive's directory to be lost with the cut tail.
    fs::resize_file(archive, fs::file_size(archive) * 3 / 5);
    std::string warning;
    {
        // The warning comes before the password question.
        TModalScript script({[&](QWidget* w) {
                                 auto* box = qobject_cast<QMessageBox*>(w);
                                 ASSERT_NE(box, nullptr);
                                 EXPECT_EQ(box->icon(), QMessageBox::Warning);
                                 warning = box->text().toStdString();
                                 QTest::keyClick(box, Qt::Key_Return);
                             },
                             [&](QWidget*) {
                                 TypeInto(QApplication::focusWidget(), "pw");
                                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                             }});
        window->Main().OpenArchiveFile(archive);
        EXPECT_EQ(script.Left(), 0u);
    }
    EXPECT_NE(warning.find("The archive's directory is missing"), std::string::npos) << warning;
    EXPECT_NE(warning.find("damaged or incomplete"), std::string::npos) << warning;
    // The damage stays visible in the file count panel after the warning is closed.
    EXPECT_NE(window->Panel(TPanel::FileCount)->text().indexOf("damaged archive"), -1)
        << window->Panel(TPanel::FileCount)->text().toStdString();
}

TEST_F(DataSafetyTest, TestArchiveListsTheBrokenItemAndExtractionSkipsItWithASummary) {
    // 20000 noise bytes make the broken item long enough that 5000 bytes past its local header
    // still lie inside its data.
    const std::string archive = MakeArchive("b.kvx", "pw", {{"good.txt", "good"}, {"broken.bin", Noise(20000, 7)}});
    {
        // Bytes in the middle of the broken item's data are changed.
        TDidoZovuvora engine;
        engine.SetFileName(archive);
        engine.OpenArchive(kOpenModeReadWrite);
        int32_t index = -1;
        ASSERT_TRUE(engine.DirManager()->Directory().FindByName("broken.bin", index));
        // The offset is read through the engine's directory; the engine is then closed so the
        // plain file stream below writes to the archive alone.
        const uint64_t at = engine.DirManager()->Directory().ItemPtr(index).LocalHeaderOffset64() + 5000;
        engine.CloseArchive();
        // Opened for both reading and writing, so the file is not truncated; eight fixed bytes
        // then overwrite what is there.
        std::fstream f(archive, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(at));
        f.write("\x55\xAA\x55\xAA\x55\xAA\x55\xAA", 8);
    }
    Open(archive, "pw");
    ASSERT_TRUE(errors.empty()) << errors[0];
    std::vector<std::string> listed;
    {
        TModalScript script({[&](QWidget* w) {
            auto* d = dynamic_cast<ui::TFTestResult*>(w);
            ASSERT_NE(d, nullptr) << w->objectName().toStdString();
            // Collects the first column of each item in the failed list.
            for (int i = 0; i < d->lstFailed->topLevelItemCount(); ++i)
                listed.push_back(d->lstFailed->topLevelItem(i)->text(0).toStdString());
            QTest::keyClick(d, Qt::Key_Escape);
        }});
        PressCtrl(Qt::Key_T);
        EXPECT_EQ(script.Left(), 0u);
    }
    EXPECT_EQ(listed, std::vector<std::string>{"broken.bin"});
    // 1 of 2: good.txt passes the test.
    EXPECT_EQ(Status(), "Test failed: 1 of 2 files failed the test.");

    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::string failure, summary;
    {
        TModalScript script({ExtractStep(out),
                             [&](QWidget* w) {
                                 auto* box = qobject_cast<QMessageBox*>(w);
                                 ASSERT_NE(box, nullptr);
                                 failure = box->text().toStdString();
                                 ASSERT_NE(box->defaultButton(), nullptr);
                                 // Enter takes the default, Skip; Retry and Abort are offered as
                                 // well.
                                 EXPECT_EQ(box->defaultButton()->text().toStdString(), "&Skip");
                                 EXPECT_NE(box->findChild<QPushButton*>("btnRetry"), nullptr);
                                 EXPECT_EQ(box->findChild<QPushButton*>("btnAbort")->text().toStdString(), "&Abort");
                                 QTest::keyClick(box, Qt::Key_Return);
                             },
                             [&](QWidget* w) {
                                 auto* box = qobject_cast<QMessageBox*>(w);
                                 ASSERT_NE(box, nullptr);
                                 summary = box->text().toStdString();
                                 QTest::keyClick(box, Qt::Key_Return);
                             }});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 0u);
    }
    EXPECT_NE(failure.find("broken.bin"), std::string::npos) << failure;
    // The message names the item and carries neither of these two phrases.
    EXPECT_EQ(failure.find("Native error"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("disk is full"), std::string::npos) << failure;
    // The summary begins with the counts and the target, and further on names broken.bin followed
    // by ": ".
    EXPECT_EQ(summary.rfind("1 of 2 files extracted to " + out.string() + "; 1 failed.", 0), 0u) << summary;
    EXPECT_NE(summary.find("broken.bin: "), std::string::npos) << summary;
    EXPECT_EQ(test::FileText(out / "good.txt"), "good");
    // A skipped item leaves no partial file behind.
    EXPECT_FALSE(fs::exists(out / "broken.bin"));
}

TEST_F(DataSafetyTest, AWrongPasswordForASecondArchiveLeavesTheFirstOpen) {
    const std::string first = MakeArchive("first.kvx", "one", {{"first.txt", "1"}});
    const std::string second = MakeArchive("second.kvx", "two", {{"second.txt", "2"}});
    Open(first, "one");
    ASSERT_EQ(window->List()->RowCount(), 1);
    Open(second, "wrong");
    // The wrong password is reported once, and the first archive's list is unchanged.
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid Password!"});
    ASSERT_EQ(window->List()->RowCount(), 1);
    EXPECT_EQ(window->List()->RowAt(0).Cells[colName], "first.txt");
    // The title still names the first archive.
    EXPECT_EQ(window->windowTitle().toStdString(), "first.kvx - SORVEL Halvana Secure Archive 1.1");
    EXPECT_TRUE(window->Action(actExtractFiles)->isEnabled());
}

TEST_F(DataSafetyTest, ZipItemPasswordEscCancelsAWrongOneIsToldAndClosingForgetsIt) {
    Write(dir / "zsrc/a.txt", "alpha");
    Write(dir / "zsrc/b.txt", "beta");
    const std::string zip = dir / "z.zip";
    // Needs the zip command on the PATH; -P puts the password on each item, and the single quotes
    // keep each path as one argument.
    ASSERT_EQ(std::system(("cd '" + dir / "zsrc" + "' && zip -q -P secret '" + zip + "' a.txt b.txt").c_str()), 0);
    window->Main().OpenArchiveFile(zip);  // no check entry: no question
    ASSERT_TRUE(errors.empty()) << errors[0];
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const auto prompt = [](const std::string& typed) {
        return [typed](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(d, nullptr) << w->objectName().toStdString();
            EXPECT_EQ(d->textValue().toStdString(), "");  // never the password tried before
            if (typed.empty()) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            TypeInto(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
    };
    {
        // Esc at the first item's password prompt must cancel the whole extraction, so the third
        // step stays unused.
        TModalScript script({ExtractStep(out), prompt(""), [](QWidget* w) {
                                 ADD_FAILURE() << "asked again after Esc";
                                 static_cast<QDialog*>(w)->reject();
                             }});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 1u);
    }
    EXPECT_EQ(Status(), "Cancelled: the files extracted so far stay");
    // Nothing is written before a password is given.
    EXPECT_TRUE(fs::is_empty(out));

    {
        // A wrong password is reported and asked again; the right one then serves both items,
        // since only these two prompts come.
        TModalScript script({ExtractStep(out), prompt("nope"), prompt("secret")});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 0u);
    }
    // The message names the item whose password was wrong.
    EXPECT_EQ(errors, std::vector<std::string>{"The password for \"a.txt\" is wrong."});
    EXPECT_EQ(test::FileText(out / "a.txt") + test::FileText(out / "b.txt"), "alphabeta");

    // Closed and opened again, the archive asks again.
    window->Action(actCloseArchive)->trigger();
    window->Main().OpenArchiveFile(zip);
    // Emptied again so the is_empty check below sees only this run.
    fs::remove_all(out);
    fs::create_directories(out);
    {
        // The password given before is forgotten, so a prompt comes; Esc at it leaves out empty.
        TModalScript script({ExtractStep(out), prompt("")});
        PressCtrl(Qt::Key_E);
        EXPECT_EQ(script.Left(), 0u);
    }
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(DataSafetyTest, KeysOfTheMainWindow) {
    Open(MakeArchive("k.kvx", "pw", {{"x.txt", "x"}, {"y.txt", "y"}}), "pw");
    ui::TContentsList* list = window->List();
    list->setFocus();
    // Del with nothing selected chooses nothing for the user.
    list->clearSelection();
    // Holds only if the delete dialog opens with the masks choice on and all files off.
    bool masksChosen = false;
    {
        TModalScript script({[&](QWidget* w) {
            auto* d = dynamic_cast<ui::TFDelete*>(w);
            ASSERT_NE(d, nullptr);
            masksChosen = d->grpFiles->rdbMasks->isChecked() && !d->grpFiles->rdbAllFiles->isChecked();
            QTest::keyClick(d, Qt::Key_Escape);
        }});
        // Del on the list opens the delete dialog; Esc closes it and both rows stay.
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(script.Left(), 0u);
    }
    EXPECT_TRUE(masksChosen);
    EXPECT_EQ(list->RowCount(), 2);

    // Shift+F10 opens the context menu of the current row.
    std::string firstEntry;
    // The window calls this hook with the menu it shows, so its first entry can be read.
    window->ListMenuShown = [&](QMenu* menu) { firstEntry = menu->actions().front()->text().toStdString(); };
    // Shift+F10 acts on the current row, so one is set first.
    list->setCurrentIndex(list->model()->index(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), list);  // back where it was before the dialog
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    // The first entry is Execute, with x as its mnemonic.
    EXPECT_EQ(firstEntry, "E&xecute");

    // Ctrl+Q quits.
    PressCtrl(Qt::Key_Q);
    // Ctrl+Q hides the main window.
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace sorvel
