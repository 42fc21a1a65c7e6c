// The file manager's batch commands in their own windows, driven through real keys and clicks: the
// compress dialog typed into, Cancel clicked in the progress window.
#include "ui/BatchWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "app/EngineArchive.h"
#include "ui/CompressDialog.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

class BatchWindowTest : public ::testing::Test {
protected:
    TBatchExit Run(TBatchKind kind, std::vector<std::string> files) {
        TBatchRequest request;
        request.Kind = kind;
        request.Files = std::move(files);
        return TBatchExit(ui::RunBatch(request));
    }
    // The stored names of an archive, opened with its password.
    std::vector<std::string> Names(const std::string& archive, const std::string& password) {
        TEngineArchive e;
        e.SetFileName(archive);
        e.SetPassword(password);
        e.OpenArchive(kOpenModeReadWrite);
        std::vector<std::string> names;
        TArchiveItemInfo item;
        for (int32_t i = 0; i < e.ItemCount(); ++i)
            if (e.ItemAt(i, item) && !IsPasswordCheckEntry(item.StoredPath, item.FileName))
                names.push_back(item.StoredPath + item.FileName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Cancel clicked in the progress window as soon as it shows.
    void ClickCancelWhenShown() {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = dynamic_cast<ui::TFBatchProgress*>(w); progress && progress->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    QTest::mouseClick(progress->btnCancel, Qt::LeftButton);
                }
        });
        timer->start(0);
    }

    test::TTestDir dir;
};

TEST_F(BatchWindowTest, CompressTakesNameFormatAndPasswordFromTheDialog) {
    fs::create_directories(dir / "docs/old");
    dir.Write("docs/a.txt", "AAA");
    dir.Write("docs/old/b.txt", "BB");
    bool asked = false;
    test::WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<ui::TFCompress*>(w);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        EXPECT_EQ(dialog->edtName->text(), "docs");  // the one folder's name
        // Keys land in the name field at once; Tab goes to the format, the password and its repeat.
        if (!QTest::qWaitFor([dialog] { return QApplication::focusWidget() == dialog->edtName; })) {
            ADD_FAILURE() << "the name field never had the focus";
            dialog->reject();
            return;
        }
        QTest::keyClick(dialog->edtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->edtName, "papers");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "s3cret");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "s3cret");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(Run(TBatchKind::Compress, {dir / "docs"}), bxDone);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Names(dir / "papers.kvx", "s3cret"),
              (std::vector<std::string>{"docs", "docs/a.txt", "docs/old", "docs/old/b.txt"}));
}

TEST_F(BatchWindowTest, CancelInTheProgressWindowStopsTheRun) {
    // Extraction: nothing is left behind, not even the folder made for it.
    fs::create_directories(dir / "src");
    for (int i = 0; i < 20; ++i) dir.Write("src/f" + std::to_string(i) + ".txt", std::string(1000, 'x'));
    {
        TEngineArchive e;
        e.SetFileName(dir / "a.kvx");
        e.SetPassword("");
        e.CreateTaggedArchive();
        TAddRequest add;
        add.Masks = {"*"};
        add.BaseDir = dir / "src";
        add.Options.SetStorePath(spRelativePath);
        e.Add(add);
        e.CloseArchive();
    }
    ClickCancelWhenShown();
    EXPECT_EQ(Run(TBatchKind::ExtractHere, {dir / "a.kvx"}), bxCancelled);
    EXPECT_FALSE(fs::exists(dir / "a"));

    // Compression: no half archive.
    test::WhenModal([this](QWidget* w) {
        auto* dialog = dynamic_cast<ui::TFCompress*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->edtPassword->setText("pw");
        dialog->edtPasswordRepeat->setText("pw");
        QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
        ClickCancelWhenShown();
    });
    EXPECT_EQ(Run(TBatchKind::Compress, {dir / "src"}), bxCancelled);
    EXPECT_FALSE(fs::exists(dir / "src.kvx"));
}

}  // namespace
}  // namespace sorvel
