// TFMain's frame: engine set-up, the command runner with the general error display, command states,
// the busy state and the progress handler. The commands themselves live in their own units.
#include "app/main/FMain.h"

#include "app/StatusTexts.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"

namespace sorvel {
namespace {

// The items of a job: the list's items where rows were chosen, else those the masks find, never the
// password check entry. No masks and no rows select nothing (an empty selection would be every item).
TItemSelection ItemsOf(const TEngineSelection& s) {
    TItemSelection items;
    items.Masks = s.Masks;
    items.Indices = s.Items;
    if (!items.Indices && items.Masks.empty()) items.Indices.emplace();
    items.Exclusions = {PasswordCheckEntryName};
    return items;
}

// The options of a job: the program's (buffers flushed, names in the OEM code page for other programs'
// archives, as the engine's defaults have them) with the selection's.
TDZVOptions OptionsOf(const TEngineSelection& s) {
    TDZVOptions options;
    options.SetFlushBuffers(true);
    options.SetOEMFileNames(true);
    options.SetRecurse(s.Recurse);
    options.SetStorePath(s.StorePath);
    options.SetOverwriteMode(s.OverwriteMode);
    options.SetCreateDirs(s.CreateDirs);
    return options;
}

TExtractRequest ExtractRequest(const TEngineSelection& s) {
    TExtractRequest request;
    request.Items = ItemsOf(s);
    request.TargetDir = s.BaseDir;
    request.Options = OptionsOf(s);
    request.ExtractCorrupted = false;  // a damaged item is a failure, never a file that looks whole
    return request;
}

TAddRequest AddRequest(const TEngineSelection& s) {
    TAddRequest request;
    request.Masks = s.Masks;
    request.BaseDir = s.BaseDir;
    request.Exclusions = {PasswordCheckEntryName};
    request.Options = OptionsOf(s);
    return request;
}

}  // namespace

TFMain::TFMain(IWindowLayer& window, std::unique_ptr<IArchiveEngine> engine, TAppEnvironment environment)
    : m_window(window), m_engine(std::move(engine)), m_env(std::move(environment)) {
    m_locations = TAppLocations::For(m_env);
    ConfigureEngine();
    m_window.ListBind(m_rows);
}

TFMain::~TFMain() {
    // The engine closes its archive when it goes; the handler must not outlive this object.
    m_engine->OnOverallProgress = nullptr;
    m_engine->OnFileStarted = nullptr;
    m_engine->StopRequested = nullptr;
    TJobQuestions::Unwire(*m_engine);
}

void TFMain::ConfigureEngine() {
    IArchiveEngine& e = *m_engine;
    e.SetCompressionLevel(clFastest);
    e.SetSpanningMode(smNone);
    e.SetSpanningNaming(true, vsAutoDetect);
    e.SetInMemory(false);
    e.SetCompressionAlgorithm(caZLIB);
    e.SetCryptoAlgorithm(caBlowfish);
    e.SetPrompt(m_window.EnginePrompt());
    e.OnOverallProgress = [this](double progress, TDZVProcessOperation, TDZVProgressPhase, bool& cancel) {
        ProgressHandler(progress, cancel);
    };
    e.OnFileStarted = [this](const std::string& fileName) { FileProgressHandler(fileName); };
    e.StopRequested = [this] { return m_questions.Stopped() || m_window.CancelRequested(); };
    m_questions.Wire(e);
}

void TFMain::ApplyArchiveChoice(const TEngineJob& job) {
    IArchiveEngine& e = *m_engine;
    const TArchiveChoice& a = job.Archive;
    e.SetFileName(a.FileName);
    if (job.Call == TEngineCall::Create) {
        e.SetCompressionAlgorithm(a.Compression);
        e.SetCompressionLevel(a.Level);
        e.SetCryptoAlgorithm(a.Crypto);
    }
    e.SetPassword(a.Password);
}

TJobOutcome TFMain::RunEngineJob(const TEngineJob& job) {
    TRunResult result;
    return RunEngineJob(job, result);
}

TJobOutcome TFMain::RunEngineJob(const TEngineJob& job, TRunResult& run) {
    run = TRunResult{};
    const bool changesItems = job.Call == TEngineCall::Add || job.Call == TEngineCall::Delete;
    if (const std::string refusal = ChangeRefusal(); changesItems && !refusal.empty()) {
        m_window.ShowError("This archive cannot be changed: " + refusal + ".");
        return TJobOutcome::Refused;
    }
    struct TJobScope {
        TFMain& main;
        ~TJobScope() {
            main.m_jobStatus.clear();
            main.m_jobFile.clear();
            main.m_window.SetProgress(0);
            if (main.m_busy) main.SetBusy(false);
        }
    };
    SetBusy(true);
    TJobScope scope{*this};
    m_jobStatus = job.Status;
    m_jobFile.clear();
    m_pacing.Reset();
    m_window.SetPanelText(TPanel::Status, job.Status);
    m_window.ProcessEvents();
    if (job.Call == TEngineCall::Create || job.Call == TEngineCall::Open) {
        m_archiveFinding.clear();
        ClearList();  // its rows are items of the archive that the engine now closes
        m_writeRefusal.clear();  // a new archive may be changed; an opened one says so when it opens
        ApplyArchiveChoice(job);
    }
    m_questions.Begin(m_engine->FileName(), job.Selection.BaseDir, job.Selection.CreateDirs, job.Selection.StripPath);
    try {
        switch (job.Call) {
            case TEngineCall::Create:
                job.Archive.Zip ? m_engine->CreateZipArchive() : m_engine->CreateTaggedArchive();
                break;
            case TEngineCall::Open:
                if (!OpenWithPassword()) return TJobOutcome::Refused;
                break;
            case TEngineCall::Add: run = m_engine->Add(AddRequest(job.Selection)); break;
            case TEngineCall::Extract: run = m_engine->Extract(ExtractRequest(job.Selection)); break;
            case TEngineCall::Delete: run = m_engine->Delete(TDeleteRequest{ItemsOf(job.Selection)}); break;
            case TEngineCall::Test: run = m_engine->Test(TTestRequest{}); break;
        }
    } catch (...) {
        m_window.SetPanelText(TPanel::Status, "");
        if (changesItems && m_engine->Active()) RefreshList();
        throw;
    }
    // Opening has no cancel: it reads nothing but the directory and the check entry's header.
    const bool cancelled = job.Call != TEngineCall::Open && (m_window.CancelRequested() || m_questions.Stopped(run));
    if (cancelled && job.Call == TEngineCall::Create) {
        DiscardNewArchive();
        m_window.SetPanelText(TPanel::Status, "Cancelled: no archive was created");
        return TJobOutcome::Cancelled;
    }
    if (job.Call != TEngineCall::Extract && job.Call != TEngineCall::Test) RefreshList();
    if (!cancelled) {
        m_window.SetPanelText(TPanel::Status, "");
        ReportJob(job, run, false);
        return TJobOutcome::Done;
    }
    m_window.SetPanelText(TPanel::Status, job.Call == TEngineCall::Extract
                                              ? "Cancelled: the files extracted so far stay"
                                              : "Cancelled: the archive was rolled back");
    ReportJob(job, run, true);
    return TJobOutcome::Cancelled;
}

void TFMain::ReportJob(const TEngineJob& job, const TRunResult& run, bool cancelled) {
    // A test tells its failures in its own report.
    if (job.Call == TEngineCall::Test) return;
    std::string status;
    const TJobTally tally = m_questions.Tally(run);
    if (job.Call == TEngineCall::Extract) status = ExtractSummary(tally, job.Selection.BaseDir);
    if (job.Call == TEngineCall::Add) status = AddSummary(tally);
    if (!cancelled && job.SaysWhatItDid) m_window.SetPanelText(TPanel::Status, status);
    if (tally.Failed.empty() && tally.Notes.empty()) return;
    std::vector<TItemProblem> problems = tally.Failed;
    problems.insert(problems.end(), tally.Notes.begin(), tally.Notes.end());
    const std::string headline = cancelled         ? "The command was cancelled."
                                 : status.empty() ? "Some items could not be processed."
                                                  : status + ".";
    m_window.ShowWarning(headline + "\n\n" + ProblemLines(problems));
}

std::optional<TRunningScope> TFMain::TakeTurn() {
    if (m_running || m_busy) return std::nullopt;
    return std::optional<TRunningScope>(std::in_place, m_running);
}

void TFMain::Run(TAppCommand command) {
    if (!m_commands.Enabled(command)) return;
    const std::optional<TRunningScope> turn = TakeTurn();
    if (!turn) return;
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
            case actTestArchive: TestArchiveCommand(); break;
            case actConvertArchive: ConvertArchiveCommand(); break;
            case actOpenWith: OpenWithCommand(); break;
            case actProperties: PropertiesCommand(); break;
            case actExtractHere: ExtractBesideCommand(TExtractPlace::Here); break;
            case actExtractToFolder: ExtractBesideCommand(TExtractPlace::OwnFolder); break;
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
    for (TAppCommand c :
         {actCloseArchive, actAddSingleFile, actAddMultipleFiles, actExtractFiles, actDeleteFiles, actTestArchive,
          actConvertArchive, actOpenWith, actProperties, actExtractHere, actExtractToFolder})
        Enable(c, archiveOpen);
    // An archive that must not be changed (of another kind, or of a later version) is shown, extracted and
    // tested; the commands that would change it say why they are not offered.
    const std::string note = archiveOpen && !m_writeRefusal.empty() ? SentenceText(m_writeRefusal) : std::string();
    for (TAppCommand c : {actAddSingleFile, actAddMultipleFiles, actDeleteFiles}) {
        if (!note.empty()) Enable(c, false);
        m_window.SetCommandNote(c, note);
    }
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

void TFMain::ShowException(const std::exception& e) { m_window.ShowError(PlainMessage(e)); }

void TFMain::FileProgressHandler(const std::string& fileName) {
    if (m_jobStatus.empty()) return;
    m_jobFile = m_questions.FileStarted(fileName);
}

void TFMain::ProgressHandler(double progress, bool& cancel) {
    const int position = ProgressPosition(progress);
    if (!m_pacing.Due(position)) {
        if (m_window.CancelRequested()) cancel = true;
        return;
    }
    m_window.SetProgress(position);
    if (!m_jobStatus.empty())
        m_window.SetPanelText(TPanel::Status, ProgressStatusText(m_jobStatus, m_jobFile, position));
    // Beyond a plain repaint: the window stays alive during long work, and its Cancel button stops it.
    m_window.ProcessEvents();
    if (m_window.CancelRequested()) cancel = true;
}

}  // namespace sorvel
