// Items opened from the window: Open With offers the programs registered for the item's type in the
// desktop's entries, a changed copy is offered back and stored, a split set says why it cannot take it,
// and Archive Properties shows the archive's facts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>

#include "UiTestSupport.h"
#include "ui/ContentsList.h"
#include "ui/OpenWithDialog.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

class OpenItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TAppEnvironment env = test::TestEnvironment(dir);
        // The desktop's applications: one entry in the user's data folder names plain text.
        fs::create_directories(env.DataHome + "applications");
        std::ofstream(env.DataHome + "applications/test-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=testedit --new %f\nMimeType=text/plain;\n";
        window = test::ShownWindow(env, errors);
        window->ProgramSink = [this](const std::vector<std::string>& args, bool) {
            started.push_back(args);
            return true;
        };
        window->DocumentSink = [this](const std::string& file) {
            documents.push_back(file);
            return true;
        };
    }

    void Open(const std::string& archive) {
        test::OpenTyped(*window, archive, "pw");
        ASSERT_TRUE(errors.empty()) << errors[0];
    }

    void ClickRow(const std::string& name) {
        ui::TContentsList* list = window->List();
        for (int r = 0; r < list->RowCount(); ++r)
            if (list->RowAt(r).Cells[colName] == name) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->RowRect(r).center());
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }

    // Opens the item with the registered editor through Open With; the file handed to it.
    std::string OpenWithEditor(const std::string& name) {
        ClickRow(name);
        std::vector<std::string> offered;
        test::WhenModal([&](QWidget* w) {
            auto* dialog = dynamic_cast<ui::TFOpenWith*>(w);
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < dialog->lstApplications->count(); ++i)
                offered.push_back(dialog->lstApplications->item(i)->text().toStdString());
            QTest::keyClick(dialog->lstApplications, Qt::Key_Return);
        });
        window->Action(actOpenWith)->trigger();
        EXPECT_EQ(offered, std::vector<std::string>{"Test Editor"});
        if (started.size() != 1 || started[0].size() != 3) {
            ADD_FAILURE() << "the editor was not started";
            return {};
        }
        EXPECT_EQ(started[0][0], "testedit");
        EXPECT_EQ(started[0][1], "--new");
        return started[0][2];
    }

    // Answers the next message box with the button of this role, and keeps its text.
    void AnswerMessage(QMessageBox::StandardButton button) {
        test::WhenModal([this, button](QWidget* w) {
            auto* box = dynamic_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            messages.push_back(box->text().toStdString());
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
    }

    test::TTestDir dir;
    std::unique_ptr<ui::TQtMainWindow> window;
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> documents;
};

TEST_F(OpenItemsTest, OpenWithOffersTheRegisteredEditorAndAChangedCopyGoesBackIntoTheArchive) {
    Open(test::MakeFolderArchive(dir, "x.kvx", "pw", {{"docs/notes.txt", "old words"}, {"top.txt", "t"}}));
    ClickRow("docs");
    QTest::keyClick(window->List(), Qt::Key_Return);
    const std::string file = OpenWithEditor("notes.txt");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(test::FileText(file), "old words");
    EXPECT_EQ(file.rfind(window->Main().PrivateTempDir(), 0), 0u);

    // The editor saves new bytes; the window offers them back and stores them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "new words, longer";
    AnswerMessage(QMessageBox::Yes);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.empty(); }, 8000));
    EXPECT_NE(messages[0].find("Update docs/notes.txt in the archive?"), std::string::npos) << messages[0];
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Main().Busy(); }, 8000));
    EXPECT_TRUE(errors.empty()) << errors[0];

    // Opened again, the item holds the new bytes.
    ClickRow("notes.txt");
    QTest::keyClick(window->List(), Qt::Key_Return);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(test::FileText(documents[0]), "new words, longer");
    EXPECT_NE(documents[0], file);  // a fresh copy, not the one still open in the editor
}

TEST_F(OpenItemsTest, ASplitArchiveSaysWhyItCannotTakeAChangedCopy) {
    // Two volumes made by the command-line rules of the engine: x_001.kvx and x.kvx.
    const fs::path src = dir / "src-split";
    fs::create_directories(src);
    std::string big(300000, '\0');
    uint32_t seed = 7;
    for (char& c : big) c = char((seed = seed * 1103515245 + 12345) >> 16);
    std::ofstream(src / "big.bin", std::ios::binary) << big;
    std::ofstream(src / "small.txt", std::ios::binary) << "small";
    const std::string archive = dir / "x.kvx";
    {
        TDidoZovuvora engine;
        engine.SetFileName(archive);
        engine.SetPassword("pw");
        engine.SetSpanningMode(smSplitting);
        engine.SpanningOptions().SetVolumeSize(vsCustom);
        engine.SpanningOptions().SetCustomVolumeSize(200000);
        CreateTaggedArchive(engine, [&] {
            ExcludePasswordCheckEntry(engine);
            engine.SetBaseDir(src.string());
            engine.SetFileMasks({"*"});
            engine.Options().SetStorePath(spRelativePath);
            engine.AddFiles();
        });
        engine.CloseArchive();
    }
    Open(archive);
    const std::string file = OpenWithEditor("small.txt");
    ASSERT_FALSE(file.empty());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "changed";
    AnswerMessage(QMessageBox::Ok);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.empty(); }, 8000));
    EXPECT_NE(messages[0].find("this archive cannot be changed: it is a split archive"), std::string::npos) << messages[0];
}

TEST_F(OpenItemsTest, PropertiesShowTheFactsTheCommandLineToolTells) {
    Open(test::MakeFolderArchive(dir, "x.kvx", "pw", {{"docs/a.txt", std::string(1000, 'a')}, {"b.txt", "b"}}));
    std::map<std::string, std::string> shown;
    test::WhenModal([&](QWidget* w) {
        ASSERT_NE(dynamic_cast<ui::TFProperties*>(w), nullptr);
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->objectName().startsWith("lab")) {
                shown[label->objectName().mid(3).toStdString()] = label->text().toStdString();
                // What a screen reader is told: the fact with its label.
                EXPECT_TRUE(label->accessibleName().endsWith(": " + label->text())) << label->accessibleName().toStdString();
            }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(window->List(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(shown["Flavour"], "native");
    EXPECT_EQ(shown["Items"], "3 (1 directory)");
    EXPECT_EQ(shown["Size"], "1001 bytes (1001 bytes)");
    EXPECT_EQ(shown["Passwordcheck"], "encrypted");
    EXPECT_EQ(shown["Directory"], "intact");
    EXPECT_EQ(shown["Tag"].rfind("SORVEL 1.1, compression ", 0), 0u) << shown["Tag"];
    EXPECT_FALSE(shown["Ratio"].empty());
}

}  // namespace
}  // namespace sorvel
