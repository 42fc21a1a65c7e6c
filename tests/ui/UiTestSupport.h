// A main window on temporary directories, with its error boxes recorded instead of shown.
#pragma once
#include <filesystem>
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

}  // namespace sorvel::test
