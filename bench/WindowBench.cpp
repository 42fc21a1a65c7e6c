// sorvel-window-bench: drives the real main window (Qt's offscreen platform unless another is chosen) through
// one measured task and prints its time; bench/window_bench.sh sets it against sorvel-cli in the same run.
//
//   sorvel-window-bench open ARCHIVE           from the program's start until the list has painted its rows
//   sorvel-window-bench sort ARCHIVE           clicks on column headers (mouse on the header): each click's
//                                              time until the list has painted the new order
//   sorvel-window-bench extract ARCHIVE DIR    Select All (Ctrl+Shift+A), Extract File(s) with "Selected
//                                              files" into DIR: from OK until the command has ended
//
// The archive opens as the first argument of the program does; it must open without a password question.
// The program's settings and temporary files go into a fresh directory. Output: "<task> <seconds> <rows>",
// for sort one line per click ("sort-<column>-<direction> <seconds> <rows>").
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/AppSettings.h"
#include "ui/ContentsList.h"
#include "ui/FilesDialogs.h"
#include "ui/MainWindow.h"

namespace fs = std::filesystem;
using namespace sorvel;
using TClock = std::chrono::steady_clock;

namespace {

const TClock::time_point g_start = TClock::now();

double Seconds(TClock::time_point from) { return std::chrono::duration<double>(TClock::now() - from).count(); }

TAppEnvironment BenchEnvironment(const fs::path& home, const std::string& archive) {
    TAppEnvironment env;
    env.ProgramDir = (home / "bin").string() + "/";
    env.ProgramPath = env.ProgramDir + "sorvel";
    env.ConfigHome = (home / "config").string() + "/";
    env.DataHome = (home / "data").string() + "/";
    env.CacheHome = (home / "cache").string() + "/";
    env.SystemTempDir = (home / "tmp").string() + "/";
    env.Arguments = {archive};
    fs::create_directories(env.ProgramDir);
    // The goals are the whole list's: every item at once, as the flat view shows them.
    fs::create_directories(home / "config/sorvel");
    std::ofstream(home / "config/sorvel/sorvel.ini") << "[Window]\nFlatView=1\n";
    return env;
}

// Lets the window paint until the list shows rows (and the open has ended).
bool WaitForRows(ui::TQtMainWindow& window) {
    ui::TContentsList* list = window.List();
    const bool shown = QTest::qWaitFor([&] { return list->RowCount() > 0 && !window.Main().Busy(); }, 600000);
    list->viewport()->repaint();
    return shown;
}

int Fail(const std::string& text) {
    std::cerr << "sorvel-window-bench: " << text << "\n";
    return 1;
}

int Open(ui::TQtMainWindow& window) {
    if (!WaitForRows(window)) return Fail("the list never showed a row");
    std::printf("open %.3f %d\n", Seconds(g_start), window.List()->RowCount());
    std::fflush(stdout);
    return 0;
}

int Sort(ui::TQtMainWindow& window) {
    if (!WaitForRows(window)) return Fail("the list never showed a row");
    ui::TContentsList* list = window.List();
    QHeaderView* header = list->header();
    // A first and a second click on Size, then Name (keys made at the open), then Path (new keys).
    for (const int column : {int(colSize), int(colSize), int(colModified), int(colName), int(colPath)}) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        const TClock::time_point click = TClock::now();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        list->viewport()->repaint();
        const double seconds = Seconds(click);
        const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
        std::printf("sort-%s-%s %.3f %d\n", ListColumns()[size_t(column)].Header, ascending ? "up" : "down", seconds,
                    list->RowCount());
        std::fflush(stdout);
    }
    return 0;
}

int Extract(ui::TQtMainWindow& window, const std::string& target) {
    if (!WaitForRows(window)) return Fail("the list never showed a row");
    ui::TContentsList* list = window.List();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    if (list->SelectedCount() != list->RowCount()) return Fail("Select All did not select every row");
    TClock::time_point ok;
    bool answered = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = dynamic_cast<ui::TFExtract*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        dialog->edtExtractTo->setText(QString::fromStdString(target));
        dialog->chbUserFolderNames->setChecked(true);  // as the command-line tool extracts: the folders kept
        if (!dialog->grpFiles->rdbSelectedFiles->isChecked()) return;
        answered = true;
        ok = TClock::now();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    timer->start(10);
    window.Action(actExtractFiles)->trigger();
    if (!answered) return Fail("the Extract dialog did not offer the selected files");
    std::printf("extract %.3f %d\n", Seconds(ok), list->RowCount());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::string(argv[1]) == "extract" && argc < 4)) {
        std::cerr << "usage: sorvel-window-bench open|sort ARCHIVE | extract ARCHIVE DIR\n";
        return 2;
    }
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string task = argv[1];
    const std::string archive = fs::absolute(argv[2]).string();
    QApplication app(argc, argv);
    char pattern[] = "/tmp/sorvel-window-bench-XXXXXX";
    if (!mkdtemp(pattern)) return Fail("no temporary directory");
    const fs::path home = pattern;
    int result = 0;
    {
        ui::TQtMainWindow window(BenchEnvironment(home, archive));
        window.ErrorSink = [](const std::string& text) { std::cerr << "sorvel-window-bench: error: " << text << "\n"; };
        window.show();
        if (task == "open") result = Open(window);
        else if (task == "sort") result = Sort(window);
        else if (task == "extract") result = Extract(window, fs::absolute(argv[3]).string());
        else result = Fail("unknown task " + task);
        // The figures are out; what is left is tearing down, which no user waits for.
        std::fflush(stdout);
        fs::remove_all(home);
        std::_Exit(result);
    }
}
