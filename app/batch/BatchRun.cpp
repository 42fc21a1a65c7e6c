/*
 * Runs one batch request without the main window, using IBatchWindow for questions and the
 * progress window. The constructor hooks the engine's progress, file-start and stop callbacks to
 * this object and to TJobQuestions, and the destructor clears them. Run makes the paths absolute,
 * then either compresses them all into one archive or extracts each archive in turn, sending each
 * engine command through RunJob. Every failure becomes a problem line, and these lines decide both
 * the closing summary and the exit status.
 */
#include "app/batch/BatchRun.h"

#include "app/ExtractTarget.h"
#include "app/FileNames.h"
#include "app/StatusTexts.h"
#include "engine/OpeningRule.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "platform/DirSearch.h"
#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {
namespace {

// Three tries, each after "Invalid Password!", as a lock screen gives.
class TBatchPasswordSource final : public IArchivePasswordSource {
public:
    TBatchPasswordSource(IBatchWindow& window, std::string caption) : m_window(window), m_caption(std::move(caption)) {}
    std::optional<std::string> GivenPassword() override { return std::nullopt; }
    std::optional<std::string> AskPassword(int attempt) override {
        // Attempts 2 and 3 first show "Invalid Password!". Attempt 4 gets nothing and asks
        // nothing, leaving Declined false, so Extract reports a wrong password.
        if (attempt > 3) return std::nullopt;
        if (attempt > 1) m_window.ShowError("Invalid Password!");
        std::string password;
        if (!m_window.AskArchivePassword(m_caption, password)) {
            // Declined marks a Cancel in the password box, which Extract reports separately from a
            // wrong password.
            Declined = true;
            return std::nullopt;
        }
        return password;
    }
    void Notice(const std::string& text) override { m_window.ShowWarning(SentenceText(text)); }
    bool Declined = false;

private:
    IBatchWindow& m_window;
    std::string m_caption;
};

std::string Absolute(const std::string& path) { return ExpandFileName(GetCurrentDir(), path); }

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The deepest folder that holds every one of the paths, with a trailing "/".
std::string CommonFolder(const std::vector<std::string>& paths) {
    std::string common;
    for (const std::string& path : paths) {
        const std::string folder = DirectoryPart(path);
        if (common.empty()) {
            common = folder;
            continue;
        }
        size_t n = 0;
        while (n < common.size() && n < folder.size() && common[n] == folder[n]) ++n;
        // The common prefix can end inside a name, as "/a/b" does for "/a/bc/" and "/a/bd/", so it
        // is cut back to its folder.
        common = DirectoryPart(common.substr(0, n));
    }
    return common.empty() ? "/" : common;
}

}  // namespace

TBatchRun::TBatchRun(IBatchWindow& window, IArchiveEngine& engine, const TLocaleFormat& locale)
    : m_window(window), m_engine(engine), m_questions(window, locale) {
    // These callbacks capture this, so the destructor clears each one before the object goes away.
    m_engine.OnOverallProgress = [this](double progress, TDZVProcessOperation, TDZVProgressPhase, bool& cancel) {
        ProgressHandler(progress, cancel);
    };
    m_engine.OnFileStarted = [this](const std::string& fileName) { m_item = m_questions.FileStarted(fileName); };
    m_engine.StopRequested = [this] { return m_questions.Stopped() || m_window.CancelRequested(); };
    m_questions.Wire(m_engine);
}

TBatchRun::~TBatchRun() {
    m_engine.OnOverallProgress = nullptr;
    m_engine.OnFileStarted = nullptr;
    m_engine.StopRequested = nullptr;
    TJobQuestions::Unwire(m_engine);
}

TBatchExit TBatchRun::Run(const TBatchRequest& request) {
    std::vector<std::string> files;
    for (const std::string& f : request.Files) files.push_back(WithoutTrailingSlashes(Absolute(f)));
    const bool compress = request.Kind == TBatchKind::Compress;
    m_window.ShowProgressWindow(compress ? "Compressing" : "Extracting");
    // Every path goes into one archive. An exception becomes one problem line, and the archive is
    // closed either way.
    if (compress) {
        try {
            Compress(files);
        } catch (const std::exception& e) {
            Problem(PlainMessage(e));
        }
        m_engine.CloseArchive();
    }
    // Archives are extracted one after another until a cancel. A failing archive adds its own
    // named line, and the next archive still runs.
    for (size_t i = 0; !compress && i < files.size() && !m_cancelled; ++i) {
        const std::string parent =
            request.Kind == TBatchKind::ExtractTo ? Absolute(request.TargetDir) : DirectoryPart(files[i]);
        try {
            Extract(files[i], parent);
        } catch (const std::exception& e) {
            Problem(NamePart(files[i]) + ": " + PlainMessage(e));
        }
        m_engine.CloseArchive();
    }
    m_window.CloseProgressWindow();
    if (!m_problems.empty()) {
        std::string text = m_cancelled ? "The run was cancelled." : "Not everything went as it should:";
        for (const std::string& line : m_problems) text += "\n" + line;
        m_window.ShowSummary(text);
    }
    // Problems outrank a cancel: a cancelled run with any problem line exits bxFailed, and one
    // without any exits bxCancelled.
    if (!m_problems.empty()) return bxFailed;
    return m_cancelled ? bxCancelled : bxDone;
}

void TBatchRun::Problem(const std::string& line) { m_problems.push_back(line); }

void TBatchRun::TallyProblems(const std::string& headline, const TJobTally& tally) {
    // A job with no failed items and no notes adds no line. As a result, a fully successful run
    // shows no summary at all, even its success text.
    if (tally.Failed.empty() && tally.Notes.empty()) return;
    std::vector<TItemProblem> problems = tally.Failed;
    problems.insert(problems.end(), tally.Notes.begin(), tally.Notes.end());
    Problem(headline + "\n" + ProblemLines(problems));
}

void TBatchRun::ProgressHandler(double progress, bool& cancel) {
    const int position = ProgressPosition(progress);
    // Display updates are paced, but Cancel is checked on every call, so a press is seen even
    // between shown reports.
    if (m_pacing.Due(position)) {
        m_window.SetProgress(position);
        m_window.SetProgressText(m_action, m_item);
        m_window.ProcessEvents();
    }
    if (m_window.CancelRequested()) cancel = true;
}

TBatchRun::TJobEnd TBatchRun::RunJob(const std::string& action, const std::string& archiveFile,
                                     const std::string& targetDir, const std::function<TRunResult()>& call) {
    m_action = action;
    m_item.clear();
    m_pacing.Reset();
    m_questions.Begin(archiveFile, targetDir, true);
    m_window.SetProgress(0);
    m_window.SetProgressText(m_action, m_item);
    m_window.ProcessEvents();
    const TRunResult run = call();
    // Events run once more after the call, so a Cancel pressed near its end is still seen.
    // m_cancelled then stays set for the rest of the run.
    m_window.ProcessEvents();
    if (m_window.CancelRequested() || m_questions.Stopped(run)) m_cancelled = true;
    return {!m_cancelled, m_questions.Tally(run)};
}

void TBatchRun::Extract(const std::string& archive, const std::string& parentDir) {
    const std::string name = NamePart(archive);
    m_window.SetProgressText("Opening " + name, "");
    m_window.ProcessEvents();
    if (!FileExists(archive)) {
        Problem(name + ": there is no such file");
        return;
    }
    m_engine.SetFileName(archive);
    // Clears the password so one set for an earlier archive is not carried over to this one.
    m_engine.SetPassword("");
    TBatchPasswordSource passwords(m_window, "Password for " + name);
    // Read only, denying others the writing while it is read.
    const TOpenedArchive opened = m_engine.OpenExisting(fm::OpenRead | fm::ShareDenyWrite, passwords);
    // Declined is checked first, because a declined password also leaves the archive unopened.
    if (passwords.Declined) {
        Problem(name + ": not extracted, no password was given");
        return;
    }
    if (!opened.Opened()) {
        Problem(name + ": not extracted, the password is wrong");
        return;
    }
    const std::string target = ExtractTargetDir(TExtractPlace::OwnFolder, archive, parentDir, HoldsSingleTopFolder(m_engine));
    // Only a folder this run creates is removed again when it stays empty.
    const bool made = !DirectoryExists(target);
    if (made && !ForceDirectories(target)) {
        Problem(name + ": the folder " + target + " cannot be created");
        return;
    }
    TExtractRequest request;
    request.Items.Masks = {"*.*"};
    request.Items.Exclusions = {PasswordCheckEntryName};
    request.TargetDir = target;
    request.Options.SetRecurse(true);
    request.Options.SetCreateDirs(true);
    // Never a silent replacement: an existing file is the user's question.
    request.Options.SetOverwriteMode(omPrompt);
    const TJobEnd end = RunJob("Extracting " + name, archive, target, [&] { return m_engine.Extract(request); });
    // A folder made for nothing (cancelled before the first item) goes again.
    if (made && ListDirectory(target, faSpecialFiles).empty()) RemoveDir(target);
    TallyProblems(name + ": " + (end.Done ? ExtractSummary(end.Tally, target) : "cancelled; the files extracted so far stay"),
                  end.Tally);
}

void TBatchRun::Compress(const std::vector<std::string>& files) {
    if (files.empty()) return;
    for (const std::string& f : files)
        if (!FileExists(f) && !DirectoryExists(f)) {
            Problem(NamePart(f) + ": there is no such file or folder");
            return;
        }
    const std::string base = CommonFolder(files);
    TCompressData data;
    data.Folder = base;
    data.Name = DefaultCompressName(files);
    std::string path;
    // The dialog comes back until its path is not a folder and is either new or confirmed for
    // replacing. Closing the dialog cancels the run without a problem line.
    for (;;) {
        if (!m_window.ShowCompressDialog(data)) {
            m_cancelled = true;
            return;
        }
        path = CompressArchivePath(data);
        if (DirectoryExists(path)) {
            m_window.ShowError("\"" + NamePart(path) + "\" is a folder.");
            continue;
        }
        if (!FileExists(path) ||
            m_window.AskYesNo("\"" + NamePart(path) + "\" exists already. Do you want to replace it?"))
            break;
    }
    m_engine.SetFileName(path);
    m_engine.SetPassword(data.Password);
    // Algorithm, level and cipher are fixed here rather than taken from the dialog.
    m_engine.SetCompressionAlgorithm(caZLIB);
    m_engine.SetCompressionLevel(clNormal);
    m_engine.SetCryptoAlgorithm(caRijndael_256);
    const std::string name = NamePart(path);
    m_window.SetProgressText("Creating " + name, "");
    m_window.ProcessEvents();
    if (data.Zip) m_engine.CreateZipArchive();
    else m_engine.CreateTaggedArchive();
    TAddRequest request;
    request.Masks = files;  // absolute: each names its own file or folder, stored relative to base
    request.BaseDir = base;
    request.Exclusions = {PasswordCheckEntryName};
    request.Options.SetStorePath(spRelativePath);
    request.Options.SetRecurse(true);
    request.Options.SetOverwriteMode(omAlways);
    TJobEnd end;
    try {
        end = RunJob("Compressing into " + name, path, base, [&] { return m_engine.Add(request); });
    } catch (...) {
        m_engine.CloseArchive();
        DeleteFile(path);
        throw;
    }
    // A cancel or an add of zero files deletes the archive. Only a cancel lists the failed items;
    // otherwise one line says nothing was added.
    if (!end.Done || end.Tally.Files == 0) {
        // Half an archive is no archive of these files: none is left behind.
        m_engine.CloseArchive();
        DeleteFile(path);
        if (!end.Done) TallyProblems(name + ": cancelled, no archive was made", end.Tally);
        else Problem(name + ": nothing could be added, no archive was made");
        return;
    }
    TallyProblems(name + ": " + AddSummary(end.Tally), end.Tally);
}

}  // namespace sorvel
