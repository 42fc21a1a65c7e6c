// New, close and open an archive through the real dialogs of the main window, with the real engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "UiTestSupport.h"
#include "app/FakeEngine.h"
#include "engine/DidoZovuvora.h"
#include "ui/ContentsList.h"
#include "ui/NewArchiveDialog.h"
#include "ui/PasswordDialog.h"

namespace sorvel {
namespace {


// Queues an answer for the next modal window: it must be the password dialog titled Open Archive,
// gets the given password and is accepted. The ASSERT_NE inside the lambda returns only from the
// lambda.
void AnswerPassword(const char* password) {
    test::WhenModal([password](QWidget* w) {
        auto* dialog = dynamic_cast<ui::TFPassword*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Open Archive");
        dialog->edtPassword->setText(password);
        dialog->accept();
    });
}

// With the real engine by default; the scripted engine of the app tests on request.
class ArchiveFlowTest : public ::testing::TestWithParam<bool> {
protected:
    // The test parameter picks the engine: true keeps the default of the test options, false swaps
    // in the fake engine over the fixture's disk.
    void SetUp() override {
        ui::TMainWindowOptions options = test::TestOptions();
        if (!GetParam()) {
            options.MakeEngine = [this] { return std::make_unique<test::TFakeEngine>(disk); };
        }
        window = std::make_unique<ui::TQtMainWindow>(test::TestEnvironment(dir), options);
        // Errors are collected instead of shown, so each test can compare them as strings.
        window->ErrorSink = [this](const std::string& m) { errors.push_back(m); };
        window->show();
    }

    std::string Text(TPanel p) { return window->Panel(p)->text().toStdString(); }

    // window is declared after dir and disk, so it is destroyed before both.
    test::TTestDir dir;
    test::TFakeDisk disk;
    std::unique_ptr<ui::TQtMainWindow> window;
    std::vector<std::string> errors;
};

TEST_P(ArchiveFlowTest, NewCloseAndOpenWithThePassword) {
    const std::string file = dir / "flow.kvx";
    test::WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<ui::TFNewArchive*>(w);
        ASSERT_NE(dialog, nullptr);
        // The name is typed without an extension; the dialog adds .kvx, which the exists check
        // after the trigger relies on.
        dialog->edtFileName->setText(QString::fromStdString(dir / "flow"));
        dialog->cbxCompressionAlgorithm->setCurrentText("BZIP");
        dialog->cbxEncryptionAlgorithm->setCurrentText("Square");
        dialog->edtPassword->setText("pw");
        dialog->edtPasswordRepeat->setText("pw");
        dialog->findChild<QPushButton*>("btnOK")->click();
    });
    window->Action(actNewArchive)->trigger();
    // The streamed message reads errors[0] only when the assertion fails, that is when errors is
    // not empty.
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Text(TPanel::FileCount), "Archive is empty");
    EXPECT_EQ(Text(TPanel::Compression), "BZIP");
    EXPECT_EQ(Text(TPanel::Encryption), "Square");
    EXPECT_TRUE(window->Action(actCloseArchive)->isEnabled());
    EXPECT_TRUE(window->List()->acceptDrops());

    window->Action(actCloseArchive)->trigger();
    EXPECT_FALSE(window->Action(actCloseArchive)->isEnabled());
    EXPECT_EQ(Text(TPanel::Encryption), "");

    AnswerPassword("bad");
    window->Main().OpenArchiveFile(file);
    // A wrong password leaves no archive open, and the override cursor checked next is not left
    // behind.
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid Password!"});
    EXPECT_FALSE(window->Action(actCloseArchive)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    AnswerPassword("pw");
    window->Main().OpenArchiveFile(file);
    // Still only the one earlier error: the right password opens the archive without a new one.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(window->Action(actCloseArchive)->isEnabled());
    EXPECT_EQ(Text(TPanel::Encryption), "Square");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each test runs twice, its instance named by engine: true for the real one, false for the
// scripted fake.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveFlowTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "RealEngine" : "ScriptedEngine"; });

}  // namespace
}  // namespace sorvel
