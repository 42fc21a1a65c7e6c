// TFMain's frame: engine set-up, the command runner with the general error display, command states,
// the busy state and the progress handler. The commands themselves live in their own units.
#include "app/main/FMain.h"

#include "app/StatusTexts.h"

namespace sorvel {

TFMain::TFMain(IWindowLayer& window, std::unique_ptr<IArchiveEngine> engine, TAppEnvironment environment)
    : m_window(window), m_engine(std::move(engine)), m_env(std::move(environment)) {
    m_locations = TAppLocations::For(m_env);
    ConfigureEngine();
}

TFMain::~TFMain() {
    // The engine closes its archive when it goes; the handler must not outlive this object.
    m_engine->OnOverallProgress = nullptr;
}

void TFMain::ConfigureEngine() {
    IArchiveEngine& e = *m_engine;
    e.SetExtractCorruptedFiles(false);
    e.SetCompressionLevel(clFastest);
    e.SetSpanningMode(smNone);
    e.SetSpanningNaming(true, vsAutoDetect);
    e.Options().SetStorePath(spFullPath);
    e.Options().SetFlushBuffers(true);
    e.Options().SetOEMFileNames(true);
    e.SetInMemory(false);
    e.SetCompressionAlgorithm(caZLIB);
    e.SetCryptoAlgorithm(caBlowfish);
    e.SetPrompt(m_window.EnginePrompt());
    e.OnOverallProgress = [this](double progress, TDZVProcessOperation, TDZVProgressPhase, bool& cancel) {
        ProgressHandler(progress, cancel);
    };
}

void TFMain::Run(TAppCommand command) {
    if (m_running || m_busy || !m_commands.Enabled(command)) return;
    m_running = true;
    struct TRunning {
        bool& flag;
        ~TRunning() { flag = false; }
    } running{m_running};
    try {
        switch (command) {
            case actNewArchive: NewArchiveCommand(); break;
            case actOpenArchive: OpenArchiveCommand(); break;
            case actCloseArchive: CloseArchiveCommand(); break;
            case actOptions: OptionsCommand(); break;
            case actAddSingleFile: AddSingleFileCommand(); break;
            case actAddMultipleFiles: AddMultipleFilesCommand(); break;
            case actExtractFiles: ExtractFilesCommand(); break;
            case actHelp: HelpCommand(); break;
            case actAbout: AboutCommand(); break;
            case actSupport: SupportCommand(); break;
            case actNewTemplate: NewTemplateCommand(); break;
            case actEditTemplate: EditTemplateCommand(); break;
            case actDeleteTemplate: DeleteTemplateCommand(); break;
            case actExecuteTemplate: ExecuteTemplateCommand(); break;
            case actDeleteFiles: DeleteFilesCommand(); break;
            case actExecuteFiles: ExecuteFilesCommand(); break;
            case actEnglish: EnglishCommand(); break;
            case actGerman: GermanCommand(); break;
            case actExit: ExitCommand(); break;
            default: break;  // commands that this window does not offer yet
        }
    } catch (const std::exception& e) {
        ResetAfterError();
        ShowException(e);
    }
}

void TFMain::Enable(TAppCommand c, bool on) {
    m_commands.SetEnabled(c, on);
    m_window.EnableCommand(c, on);
}

void TFMain::SetArchiveCommands(bool archiveOpen) {
    Enable(actNewArchive, true);
    Enable(actOpenArchive, true);
    Enable(actExit, true);
    for (TAppCommand c : {actCloseArchive, actAddSingleFile, actAddMultipleFiles, actExtractFiles, actDeleteFiles})
        Enable(c, archiveOpen);
    m_window.UpdateToolbar();
}

void TFMain::SetBusy(bool on) {
    m_busy = on;
    m_window.SetBusyCursor(on);
}

void TFMain::ResetAfterError() {
    if (m_busy) SetBusy(false);
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
}

void TFMain::ShowException(const std::exception& e) { m_window.ShowError(e.what()); }

void TFMain::ProgressHandler(double progress, bool& cancel) {
    m_window.SetProgress(ProgressPosition(progress));
    // Beyond a plain repaint: the window stays alive during long work, and its Cancel button stops it.
    m_window.ProcessEvents();
    if (m_window.CancelRequested()) cancel = true;
}

}  // namespace sorvel
