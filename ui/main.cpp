// Entry point of the desktop program: checks for a display, starts Qt, shows the main window and runs
// the event loop until it closes.
#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/AppSettings.h"
#include "platform/CoreDumps.h"
#include "platform/TerminationSignals.h"
#include "app/batch/BatchRequest.h"
#include "ui/BatchWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtText.h"

namespace {

bool HasDisplay(int argc, char** argv) {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(var);
        if (value && *value) return true;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return true;
    return false;
}

// SIGINT and SIGTERM end the run like closing the window, so that the settings are written and the
// private temporary directory goes.
void EndOnSignals(QApplication& app) {
    const int fd = sorvel::WatchTerminationSignals();
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay(argc, argv)) {
        std::cerr << "sorvel: the desktop program needs a graphical display, and none is set (DISPLAY or\n"
                     "WAYLAND_DISPLAY). Without one, use the command-line tool sorvel-cli, for example:\n"
                     "    build/cli/sorvel-cli --help\n"
                     "    build/cli/sorvel-cli create archive.kvx -p PASSWORD FILES...\n"
                     "    build/cli/sorvel-cli list archive.kvx -p PASSWORD\n"
                     "    build/cli/sorvel-cli extract archive.kvx -p PASSWORD -o DIR\n";
        return 1;
    }
    // The window keeps archive passwords for its whole run: no core file holds them, and no other process of
    // the user reads them from memory.
    const sorvel::TNoCoreDumps noCoreDumps;
    QApplication app(argc, argv);
    QApplication::setApplicationName("SORVEL Halvana Secure Archive");
    QApplication::setApplicationVersion("1.1.0.0");
    QGuiApplication::setDesktopFileName("sorvel");

    std::vector<std::string> arguments;
    const QStringList args = QApplication::arguments();  // without the options Qt took for itself
    for (qsizetype i = 1; i < args.size(); ++i) arguments.push_back(sorvel::ui::SPath(args[i]));

    // The file manager's commands run without the main window.
    std::string usage;
    if (const auto request = sorvel::ParseBatchArguments(arguments, usage)) {
        if (!usage.empty()) {
            std::cerr << "sorvel: " << usage << "\n";
            return sorvel::bxUsage;
        }
        return sorvel::ui::RunBatch(*request);
    }

    sorvel::ui::TQtMainWindow window(sorvel::TAppEnvironment::FromProcess(arguments));
    EndOnSignals(app);
    QObject::connect(&app, &QApplication::aboutToQuit, &window, [&window] { window.Main().Shutdown(); });
    window.show();
    return app.exec();
}
