// A main window on temporary directories, with its error boxes recorded instead of shown, and the
// answering of the modal windows it opens.
#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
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

}  // namespace sorvel::test
