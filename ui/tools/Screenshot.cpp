// sorvel-screenshot: makes a small archive, opens it in the main window (answering the password prompt)
// and saves a picture of the window. Run by docs/make-screenshot.sh under Xvfb.
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPixmap>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/AboutInfo.h"
#include "app/ArchiveTag.h"
#include "app/EngineArchive.h"
#include "ui/AboutDialog.h"
#include "ui/AddFilesDialog.h"
#include "ui/BatchWindow.h"
#include "ui/CompressDialog.h"
#include "ui/ContentsList.h"
#include "ui/EnginePrompt.h"
#include "ui/FilesDialogs.h"
#include "ui/HelpViewer.h"
#include "ui/MainWindow.h"
#include "ui/NewArchiveDialog.h"
#include "ui/OpenWithDialog.h"
#include "ui/OverwriteDialog.h"
#include "ui/PasswordDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/TemplateDialog.h"
#include "ui/TestResultDialog.h"

namespace fs = std::filesystem;
using namespace sorvel;

namespace {

// The same text protects the sample archive and is typed into the password prompt later. If the
// two differed, opening would fail.
const char* kPassword = "screenshot";
// The sample's own names need no guarding.
const TShownText kAsItIs = [](const std::string& text) { return text; };

// Writes size bytes to path, creating its folders first. Repetitive files cycle through the
// 57-character Lorem line, which compresses well. The others take bits 16 to 23 of a linear
// congruential generator seeded with 12345, so every run writes the same bytes.
void WriteSample(const fs::path& path, size_t size, bool repetitive) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        // uint32_t arithmetic wraps modulo 2^32. The generator steps for every byte, even when the
        // text line is written instead.
        x = x * 1103515245 + 12345;
        out.put(repetitive ? "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n"[i % 57] : char(x >> 16));
    }
}

std::string MakeArchive(const fs::path& work) {
    const fs::path sample = work / "Holiday";
    WriteSample(sample / "itinerary.txt", 18400, true);
    WriteSample(sample / "budget.csv", 5230, true);
    WriteSample(sample / "notes.md", 2210, true);
    WriteSample(sample / "photos" / "beach.jpg", 48213, false);
    WriteSample(sample / "photos" / "harbour.jpg", 61877, false);
    WriteSample(sample / "tickets" / "boarding-pass.pdf", 30551, false);
    WriteSample(sample / "tickets" / "hotel.html", 9120, true);

    TEngineArchive archiveEngine;  // the engine object the program drives, here for a sample archive
    TDidoZovuvora& engine = archiveEngine.Engine();
    const std::string archive = (work / "Holiday.kvx").string();
    engine.SetFileName(archive);
    engine.SetPassword(kPassword);
    engine.SetCompressionAlgorithm(caBZIP);
    engine.SetCompressionLevel(clNormal);
    engine.SetCryptoAlgorithm(caRijndael_256);
    engine.OpenArchive(0xFFFF);
    engine.SetArchiveComment(MakeArchiveTag(caBZIP, caRijndael_256));
    // The password-check entry is added from a string with no path before any files. Its name is
    // then put in the exclusion masks, so AddFiles skips any file on disk with that name.
    engine.Options().SetStorePath(spNoPath);
    engine.AddFromString(PasswordCheckEntryName, "");
    engine.SetBaseDir(sample.string());
    engine.SetFileMasks({"*"});
    engine.SetExclusionMasks({PasswordCheckEntryName});
    engine.Options().SetRecurse(true);
    // Relative paths are switched on only for AddFiles, so photos/ and tickets/ keep their folders
    // inside the archive.
    engine.Options().SetStorePath(spRelativePath);
    engine.AddFiles();
    engine.CloseArchive();
    return archive;
}

// Shows the widget, lets it paint and saves its picture.
bool Shot(QWidget& w, const fs::path& file) {
    w.show();
    // Twenty rounds of event processing let layout and painting finish before grab. This is a
    // fixed count, not a wait for any condition.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const bool ok = w.grab().save(QString::fromStdString(file.string()));
    // Hiding the widget after the grab keeps it out of the next picture.
    w.hide();
    return ok;
}

// Every dialog and the About box, with sample values, into directory out.
int DialogShots(const fs::path& out, const std::string& helpFile) {
    fs::create_directories(out);
    // Collects every save's result with &=, so a single failed picture makes the function return 1
    // while the remaining shots still run.
    bool ok = true;
    // Default-constructed sinks are enough, because every dialog here is shown and hidden without
    // any button being pressed.
    const ui::TErrorSink noErrors;
    const ui::THelpSink noHelp;
    TNewArchiveData newArchive;
    newArchive.FileName = "/home/user/Holiday.kvx";
    newArchive.Password = newArchive.PasswordRepeat = "holiday";
    { ui::TFNewArchive d(nullptr, newArchive, noErrors, noHelp); ok &= Shot(d, out / "new-archive.png"); }
    { ui::TfrmSettings d(nullptr, TSettingsData{0, 1, "/home/user/.local/share/sorvel/templates", "/tmp"}, noErrors, noHelp);
      ok &= Shot(d, out / "settings.png"); }
    { ui::TFPassword d(nullptr, "Open Archive"); ok &= Shot(d, out / "password.png"); }
    TExtractData extract;
    extract.ExtractTo = "/home/user/restore";
    extract.Files.Choice = TFilesChoice::SelectedFiles;
    { ui::TFExtract d(nullptr, extract, noErrors, noHelp); ok &= Shot(d, out / "extract.png"); }
    TOverwriteQuestion overwrite{"/home/user/restore/itinerary.txt", 17920, "02/08/2024 18:41:07", 18400,
                                 "14/08/2024 09:12:55", "/home/user/restore/itinerary (2).txt"};
    { ui::TFOverwrite d(nullptr, overwrite); ok &= Shot(d, out / "overwrite.png"); }
    TTestReport test;
    test.Summary = "1 of 7 files failed the test.";
    test.Failed = {{"photos/harbour.jpg", 8, "the item's data is damaged (its checksum does not match)"}};
    { ui::TFTestResult d(nullptr, test); ok &= Shot(d, out / "test-result.png"); }
    { ui::TFDelete d(nullptr, TDeleteData{{TFilesChoice::Masks, "*.tmp\nphotos/*.bak"}}, noErrors, noHelp);
      ok &= Shot(d, out / "delete.png"); }
    TAddFilesData add;
    add.BaseDir = "/home/user/Holiday";
    add.SearchMasks = "*.txt\nphotos/*.jpg";
    add.IncludeSubDirs = true;
    { ui::TFAddFiles d(nullptr, add, noErrors, noHelp); ok &= Shot(d, out / "add-with-wildcards.png"); }
    { ui::TFAddFiles d(nullptr, DropModeData({"/home/user/Desktop/report.pdf", "/home/user/Desktop/notes.txt"}), noErrors, noHelp);
      ok &= Shot(d, out / "add-dropped-files.png"); }
    { ui::TOpenDialogStorePath d(nullptr); d.setDirectory("/usr"); d.resize(900, 500); ok &= Shot(d, out / "add-files.png"); }
    TTemplateData t;
    t.Name = "Holiday backup";
    t.ArchivFile = "/home/user/backup/Holiday.kvx";
    t.BaseDir = "/home/user/Holiday";
    t.SearchMasks = {"*.*"};
    t.IncludeSubDirs = true;
    t.Password = "secret";
    { ui::TFEditTemplate d(nullptr, "Edit Template", t, noErrors, noHelp); ok &= Shot(d, out / "template.png"); }
    { ui::TFAbout d(nullptr, MakeAboutInfo("/proc/self/exe", TLocaleFormat{})); ok &= Shot(d, out / "about.png"); }
    TOpenWithData openWith;
    openWith.ItemName = "itinerary.txt";
    openWith.Applications = {"Text Editor", "Kate", "LibreOffice Writer", "Vim"};
    openWith.Icons = {"accessories-text-editor", "kate", "libreoffice-writer", "gvim"};
    { ui::TFOpenWith d(nullptr, openWith, noErrors, noHelp); ok &= Shot(d, out / "open-with.png"); }
    {
        // The file manager's commands: the progress window of an extraction, and the compress dialog.
        ui::TFBatchProgress d;
        d.setWindowTitle("Extracting - SORVEL Halvana Secure Archive");
        d.labAction->setText("Extracting Holiday.kvx");
        d.labItem->setText("photos/harbour.jpg");
        d.ProgressBar->setValue(42);
        ok &= Shot(d, out / "batch-progress.png");
    }
    { ui::TFCompress d(nullptr, TCompressData{"/home/user/", "Holiday", false, "holiday", "holiday"}, noErrors);
      ok &= Shot(d, out / "compress.png"); }
    {
        // The engine's question for an encrypted ZIP item's password: masked, as wide as its caption.
        QWidget parent;
        // The prompt is parented to a plain widget that is never shown. The widget lives only for
        // this block.
        ui::TQtEnginePrompt prompt(&parent);
        // Input blocks in a modal dialog, so the shot is scheduled beforehand. The timer fires
        // inside that dialog's event loop, types a masked value, grabs the picture and rejects the
        // dialog. The reject ends the loop, and Input returns.
        QTimer::singleShot(300, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                for (int i = 0; i < 20; ++i) QApplication::processEvents();
                if (auto* edit = w->findChild<QLineEdit*>()) edit->setText("secret");
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                ok &= w->grab().save(QString::fromStdString((out / "item-password.png").string()));
                static_cast<QDialog*>(w)->reject();
            }
        });
        std::string value;
        prompt.Input("Password for \"Holiday/tickets/boarding-pass.pdf\"", "Enter password: ", value);
    }
    // Help pictures are taken only when a help file was passed as the fourth argument.
    if (!helpFile.empty()) {
        ui::THelpViewer v;
        v.Open(helpFile, 1060);
        ok &= Shot(v, out / "help.png");
        v.Open(helpFile, 10);
        v.Browser()->scrollToAnchor("contents");
        ok &= Shot(v, out / "help-contents.png");
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // With --dialogs, only the dialog pictures are taken. No sample archive or temporary directory
    // is made.
    if (argc >= 3 && std::string(argv[1]) == "--dialogs") {
        QApplication app(argc, argv);
        return DialogShots(argv[2], argc >= 4 ? argv[3] : "");
    }
    // Otherwise argv[1] names the main window's picture. An optional argv[2] names a directory for
    // the folder-view and properties pictures.
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: sorvel-screenshot OUTPUT.png [DIRECTORY] | --dialogs DIRECTORY [HELPFILE]\n";
        return 2;
    }
    QApplication app(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "sorvel-shot-XXXXXX").string();
    // mkdtemp replaces XXXXXX in the string itself, so pattern then holds the created directory's
    // name. A null result means no directory exists, and the program exits with 1.
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path work = pattern;
    int rc = 1;
    try {
        const std::string archive = MakeArchive(work);
        // Every directory of the environment lies inside work. Settings, cache and temporary files
        // from the run are therefore removed with it at the end.
        TAppEnvironment env;
        env.ProgramDir = (work / "bin").string() + "/";
        env.ProgramPath = env.ProgramDir + "sorvel";
        env.ConfigHome = (work / "config").string() + "/";
        env.DataHome = (work / "data").string() + "/";
        env.CacheHome = (work / "cache").string() + "/";
        env.SystemTempDir = (work / "tmp").string() + "/";
        env.Arguments = {archive};
        fs::create_directories(env.ProgramDir);
        ui::TMainWindowOptions options;
        options.RefreshDesktopCaches = false;
        ui::TQtMainWindow window(env, options);

        // The password prompt appears when the window is shown; answer it like a user would.
        QTimer answer;
        // Polls every 50 ms and acts only when the active modal widget is the dialog named
        // TFPassword. Any other dialog or moment is ignored. The timer keeps running until it is
        // destroyed with this scope.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "TFPassword") return;
            dialog->findChild<QLineEdit*>("edtPassword")->setText(kPassword);
            dialog->accept();
        });
        answer.start(50);
        // A fixed 1.5 seconds after start is allowed for the archive to open and list. Row 2 is
        // then selected, so the picture shows a highlighted row.
        QTimer::singleShot(1500, [&] {
            window.List()->setCurrentIndex(window.List()->Model()->index(2, 0));
            QApplication::processEvents();
            // The picture's save result decides rc. Later failures in the optional shots can only
            // set it to 1.
            rc = window.grab().save(argv[1]) ? 0 : 1;
            if (argc >= 3) {
                // The folder view inside a folder, and the Archive Properties of the same archive.
                const fs::path shots = argv[2];
                fs::create_directories(shots);
                for (int row = 0; row < window.List()->RowCount(); ++row)
                    if (window.List()->RowAt(row).Cells[colName] == "photos") window.Main().OpenFolderOfRow(row);
                window.List()->setCurrentIndex(window.List()->Model()->index(0, 0));
                for (int i = 0; i < 20; ++i) QApplication::processEvents();
                if (!window.grab().save(QString::fromStdString((shots / "folder-view.png").string()))) rc = 1;
                // Properties come from the opened archive's facts. Names are passed through
                // kAsItIs unchanged.
                ui::TFProperties properties(&window, ArchiveFactLines(window.Main().Engine().Facts(), kAsItIs, kAsItIs));
                if (!Shot(properties, shots / "properties.png")) rc = 1;
            }
            // Closing the only visible window makes app.exec() return.
            window.close();
        });
        window.show();
        app.exec();
    } catch (const std::exception& e) {
        // On an exception the message is printed, and rc keeps whatever value it had reached.
        std::cerr << "sorvel-screenshot: " << e.what() << "\n";
    }
    // Runs on both the normal and the exception path, so the sample archive and the whole
    // environment under work are always deleted.
    fs::remove_all(work);
    return rc;
}
