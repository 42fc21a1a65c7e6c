#include "app/JobQuestions.h"

#include "app/FileNames.h"
#include "app/list/ListCells.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "platform/DosDateTime.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {
namespace {

std::string ModifiedText(std::time_t time, const TLocaleFormat& locale) {
    const uint32_t dos = DateTimeToDos(time);
    return ModifiedCell(uint16_t(dos >> 16), uint16_t(dos & 0xFFFF), locale);
}

}  // namespace

void TJobQuestions::Wire(IArchiveEngine& e) {
    e.OnConfirmOverwrite = [this](const TArchiveItemInfo& item, std::string& dest, bool& confirm) {
        ConfirmOverwrite(item, dest, confirm);
    };
    e.OnExtractFile = [this](std::string& fileName, bool isDirectory) { NameExtractedItem(fileName, isDirectory); };
    e.OnPassword = [this](const std::string& fileName, std::string& password, bool& skip) {
        AskItemPassword(fileName, password, skip);
    };
    e.OnProcessFileFailure = [this](const std::string& fileName, int nativeError, const std::string& message,
                                    TDZVAction& action) { ItemFailed(fileName, nativeError, message, action); };
}

void TJobQuestions::Unwire(IArchiveEngine& e) {
    e.OnConfirmOverwrite = nullptr;
    e.OnExtractFile = nullptr;
    e.OnPassword = nullptr;
    e.OnProcessFileFailure = nullptr;
}

void TJobQuestions::Begin(const std::string& archiveFileName, const std::string& targetDir, bool createDirs,
                          const std::string& stripPath) {
    m_archive = archiveFileName;
    m_targetDir = targetDir;
    m_createDirs = createDirs;
    m_stripPath = stripPath;
    m_files = 0;
    m_kept = 0;
    m_stop = false;
    m_retrying = false;
    m_replaceAll.reset();
    m_names.clear();
    m_passwordItem.clear();
}

std::string TJobQuestions::FileStarted(const std::string& fileName) {
    const std::string shown = IsPasswordCheckEntry(fileName) ? std::string() : fileName;  // Create stores it
    // A retried item is the same item again; folders are not files.
    if (m_retrying) m_retrying = false;
    else if (!shown.empty() && shown.back() != '/' && shown.back() != '\\') ++m_files;
    return shown;
}

std::string TJobQuestions::FreeExtractName(const std::string& path) const {
    // Free on the disk, and not the name of a file this extraction has made or is about to make.
    return KeepBothName(path, [this](const std::string& candidate) {
        return FileExists(candidate) || DirectoryExists(candidate) || m_names.count(NamePart(candidate)) > 0;
    });
}

void TJobQuestions::ConfirmOverwrite(const TArchiveItemInfo& item, std::string& destFileName, bool& confirm) {
    confirm = false;
    TOverwriteAnswer answer = TOverwriteAnswer::Skip;
    TOverwriteQuestion question;
    question.FileName = destFileName;
    question.KeepBothName = FreeExtractName(destFileName);
    if (m_replaceAll) {
        answer = *m_replaceAll ? TOverwriteAnswer::Replace : TOverwriteAnswer::Skip;
    } else {
        const int64_t size = FileSize(destFileName);
        question.ExistingSize = size > 0 ? uint64_t(size) : 0;
        if (std::time_t time = 0; FileModificationTime(destFileName, time))
            question.ExistingModified = ModifiedText(time, m_locale);
        question.NewSize = item.UncompressedSize;
        question.NewModified = ModifiedCell(item.LastModFileDate, item.LastModFileTime, m_locale);
        answer = m_prompts.AskOverwrite(question);
    }
    switch (answer) {
        case TOverwriteAnswer::ReplaceAll: m_replaceAll = true; [[fallthrough]];
        case TOverwriteAnswer::Replace: confirm = true; break;
        case TOverwriteAnswer::SkipAll: m_replaceAll = false; [[fallthrough]];
        case TOverwriteAnswer::Skip: ++m_kept; break;
        case TOverwriteAnswer::KeepBoth:
            destFileName = question.KeepBothName;
            if (!m_createDirs) m_names.insert(NamePart(destFileName));
            confirm = true;
            break;
        case TOverwriteAnswer::Cancel: m_stop = true; break;
    }
}

void TJobQuestions::NameExtractedItem(std::string& fileName, bool isDirectory) {
    // Items taken from a folder of the folder view land as that folder shows them.
    if (m_createDirs && !m_stripPath.empty() && fileName.size() >= m_stripPath.size() &&
        fileName.compare(0, m_stripPath.size(), m_stripPath) == 0)
        fileName.erase(0, m_stripPath.size());
    // With folder names every item has a place of its own; without, two items of one name would meet in
    // the target: the later one gets a free name before anything is written.
    if (m_createDirs || isDirectory) return;
    const std::string leaf = NamePart(fileName);
    if (m_names.insert(leaf).second) return;
    const std::string free = FreeExtractName(IncludeTrailingPathDelimiter(m_targetDir) + leaf);
    m_names.insert(NamePart(free));
    fileName = DirectoryPart(fileName) + NamePart(free);
}

void TJobQuestions::AskItemPassword(const std::string& fileName, std::string& password, bool& skip) {
    // Asked again for the same item: the answer before was wrong.
    if (fileName == m_passwordItem) m_prompts.ShowError("The password for \"" + fileName + "\" is wrong.");
    m_passwordItem = fileName;
    std::string value;  // never the password tried before
    if (!m_prompts.AskItemPassword("Password for \"" + fileName + "\"", "Enter password: ", value)) {
        // Esc ends the command: the items after it would only ask again.
        skip = true;
        m_stop = true;
        return;
    }
    password = value;
    skip = false;
}

void TJobQuestions::ItemFailed(const std::string& fileName, int nativeError, const std::string& message,
                               TDZVAction& action) {
    // Left out for a reason of its own, or a method this program does not read: retrying cannot help.
    if (nativeError == int(TNativeError::ItemLeftOut) || nativeError == int(TNativeError::UnsupportedMethod)) {
        action = fxaIgnore;
        return;
    }
    const std::string reason = ItemFailureReason(m_archive, nativeError, message);
    switch (m_prompts.AskItemFailure(ItemFailureQuestion(fileName, reason))) {
        case TFailureAnswer::Retry:
            action = fxaRetry;
            m_retrying = true;
            break;
        case TFailureAnswer::Skip: action = fxaIgnore; break;
        case TFailureAnswer::Abort:
            action = fxaAbort;
            m_stop = true;
            break;
    }
}

TJobTally TJobQuestions::Tally(const TRunResult& run) const {
    TJobTally tally;
    tally.Files = m_files;
    tally.Kept = m_kept;
    for (const TRunProblem& p : run.Failures) {
        const TItemProblem problem{p.Name, p.NativeError, ItemFailureReason(m_archive, p.NativeError, p.Message)};
        (p.NativeError == int(TNativeError::ItemLeftOut) ? tally.Notes : tally.Failed).push_back(problem);
    }
    return tally;
}

}  // namespace sorvel
