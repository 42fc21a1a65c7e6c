// A main window on temporary directories, with its error boxes recorded instead of shown, and the
// answering of the modal windows it opens.
#pragma once
#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>
#include <map>

#include "app/AppSettings.h"
#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"
#include "platform/TestDir.h"
#include "ui/MainWindow.h"

namespace sorvel::test {

inline TAppEnvironment TestEnvironment(const TTestDir& dir, std::vector<std::string> args = {}) {
    TAppEnvironment env;
    env.ProgramDir = dir.Path() + "/bin/";
    env.ProgramPath = env.ProgramDir + "sorvel";
    env.ConfigHome = dir.Path() + "/config/";
    env.DataHome = dir.Path() + "/data/";
    env.CacheHome = dir.Path() + "/cache/";
    env.SystemTempDir = dir.Path() + "/tmp/";
    env.Arguments = std::move(args);
    std::filesystem::create_directories(env.ProgramDir);
    return env;
}

inline ui::TMainWindowOptions TestOptions() {
    ui::TMainWindowOptions options;
    options.RefreshDesktopCaches = false;
    return options;
}

// The bytes of a file ("" when it cannot be read).
inline std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A main window on the environment, shown, its error boxes recorded into errors.
inline std::unique_ptr<ui::TQtMainWindow> ShownWindow(TAppEnvironment env, std::vector<std::string>& errors) {
    auto window = std::make_unique<ui::TQtMainWindow>(std::move(env), TestOptions());
    window->ErrorSink = [&errors](const std::string& m) { errors.push_back(m); };
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// An archive of this program holding the files (path below a source folder -> contents) with their folders.
inline std::string MakeFolderArchive(const TTestDir& dir, const std::string& name, const std::string& password,
                                     const std::map<std::string, std::string>& files) {
    const std::filesystem::path src = dir / ("src-" + name);
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories((src / path).parent_path());
        std::ofstream(src / path, std::ios::binary) << text;
    }
    TDidoZovuvora engine;
    const std::string archive = dir / name;
    engine.SetFileName(archive);
    engine.SetPassword(password);
    engine.SetCryptoAlgorithm(caRijndael_256);
    CreateTaggedArchive(engine, [&] {
        ExcludePasswordCheckEntry(engine);
        engine.SetBaseDir(src.string());
        engine.SetFileMasks({"*"});
        engine.Options().SetRecurse(true);
        engine.Options().SetStorePath(spRelativePath);
        engine.AddFiles();
    });
    engine.CloseArchive();
    return archive;
}

// Runs answer on the first modal window that appears (a dialog opened by the code under test).
inline void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start(10);
}

// Opens an archive in the window, the password typed into the prompt as a user types it; the keys go to
// the main window again afterwards.
inline void OpenTyped(ui::TQtMainWindow& window, const std::string& archive, const std::string& password) {
    WhenModal([password](QWidget* modal) {
        // The keys go to the prompt's own field: on a busy machine the main window may still hold the focus
        // for a moment after the prompt appeared.
        const auto inPrompt = [modal] {
            QWidget* f = QApplication::focusWidget();
            return f != nullptr && modal->isAncestorOf(f);
        };
        QWidget* field = QTest::qWaitFor(inPrompt) ? QApplication::focusWidget() : modal->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QString::fromStdString(password));
        QTest::keyClick(field, Qt::Key_Return);
    });
    window.Main().OpenArchiveFile(archive);
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

}  // namespace sorvel::test
