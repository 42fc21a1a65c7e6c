// The engine's questions during one job, answered by whoever shows the job (the main window, or the
// progress window of a batch run from the file manager): an existing file in the way, the name of an item
// extracted without its folders, the password of an encrypted item, and a failed item. What became of the
// items is the run's result; the questions add what only they saw (the files begun, the files kept).
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "app/ArchiveEngine.h"
#include "app/JobReport.h"
#include "app/list/LocaleFormat.h"

namespace sorvel {

// The question before an extracted item replaces an existing file.
struct TOverwriteQuestion {
    std::string FileName;          // the existing file, full path
    uint64_t ExistingSize = 0;
    std::string ExistingModified;  // as the list writes dates
    uint64_t NewSize = 0;          // the item's
    std::string NewModified;
    std::string KeepBothName;      // the free name "Keep both" extracts the item under (full path)
};
enum class TOverwriteAnswer { Replace, Skip, KeepBoth, ReplaceAll, SkipAll, Cancel };
// After an item failed: try it again, leave it out, or stop the command.
enum class TFailureAnswer { Retry, Skip, Abort };

// Where the questions are put to the user.
class IJobPrompts {
public:
    virtual ~IJobPrompts() = default;
    // A message with one OK.
    virtual void ShowError(const std::string& text) = 0;
    // The overwrite question of an extraction; closing it is Cancel.
    virtual TOverwriteAnswer AskOverwrite(const TOverwriteQuestion& question) = 0;
    // After an item failed; Skip is the default answer, closing it is Abort.
    virtual TFailureAnswer AskItemFailure(const std::string& text) = 0;
    // The password of one encrypted item; false when the prompt was cancelled.
    virtual bool AskItemPassword(const std::string& caption, const std::string& prompt, std::string& password) = 0;
};

class TJobQuestions {
public:
    TJobQuestions(IJobPrompts& prompts, const TLocaleFormat& locale) : m_prompts(prompts), m_locale(locale) {}

    // Sets the engine's question events to this object (and clears them again with Unwire).
    void Wire(IArchiveEngine& engine);
    static void Unwire(IArchiveEngine& engine);

    // A new job on archiveFileName: the answers that held for the rest of the last one are forgotten.
    // targetDir and createDirs are those of an extraction; stripPath, the folder whose items land without it.
    void Begin(const std::string& archiveFileName, const std::string& targetDir, bool createDirs,
               const std::string& stripPath = {});
    // The engine began an item: counted (a retried one once, folders not); the name to show while it is
    // worked on ("" for the hidden password check entry).
    std::string FileStarted(const std::string& fileName);

    void ConfirmOverwrite(const TArchiveItemInfo& item, std::string& destFileName, bool& confirm);
    void NameExtractedItem(std::string& fileName, bool isDirectory);
    void AskItemPassword(const std::string& fileName, std::string& password, bool& skip);
    void ItemFailed(const std::string& fileName, int nativeError, const std::string& message, TDZVAction& action);

    // A question was answered with Cancel (or Abort): the job stops.
    bool Stopped() const { return m_stop; }
    // The job was stopped: by the run (its result says cancelled or aborted) or by a question's answer.
    bool Stopped(const TRunResult& run) const { return m_stop || run.Cancelled || run.Aborted; }
    // What became of the job's items: the run's failures, those left out for a reason of their own as
    // notes, each reason in plain words, with the files begun and the existing files kept.
    TJobTally Tally(const TRunResult& run) const;

private:
    std::string FreeExtractName(const std::string& path) const;

    IJobPrompts& m_prompts;
    const TLocaleFormat& m_locale;
    std::string m_archive;
    std::string m_targetDir;
    bool m_createDirs = true;
    std::string m_stripPath;
    int m_files = 0;  // files begun (a retried item counts once)
    int m_kept = 0;   // existing files the user chose to keep
    bool m_stop = false;
    bool m_retrying = false;           // the item begun next is one being retried
    std::optional<bool> m_replaceAll;  // Replace all (true) or Skip all (false)
    std::set<std::string> m_names;     // the files this extraction made, without folder names
    std::string m_passwordItem;        // the item whose password was asked for last
};

}  // namespace sorvel
