// The engine's questions during a command, answered in this window: an existing file in the way, the
// name of an item extracted without its folders, the password of an encrypted item, and a failed item.
// Each answer is counted, so that the command ends by saying what became of every item.
#include "app/FileNames.h"
#include "app/list/ListCells.h"
#include "app/main/FMain.h"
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

std::string TFMain::FreeExtractName(const std::string& path) const {
    // Free on the disk, and not the name of a file this extraction has made or is about to make.
    return KeepBothName(path, [this](const std::string& candidate) {
        return FileExists(candidate) || DirectoryExists(candidate) || m_jobNames.count(NamePart(candidate)) > 0;
    });
}

void TFMain::FileProgressHandler(const std::string& fileName) {
    if (m_jobStatus.empty()) return;
    m_jobFile = IsPasswordCheckEntry(fileName) ? std::string() : fileName;  // Create stores it; it is never shown
    // A retried item is the same item again; folders are not files.
    if (m_retrying) m_retrying = false;
    else if (!m_jobFile.empty() && m_jobFile.back() != '/' && m_jobFile.back() != '\\') ++m_tally.Files;
}

void TFMain::ConfirmOverwrite(const TArchiveItemInfo& item, std::string& destFileName, bool& confirm) {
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
        answer = m_window.AskOverwrite(question);
    }
    switch (answer) {
        case TOverwriteAnswer::ReplaceAll: m_replaceAll = true; [[fallthrough]];
        case TOverwriteAnswer::Replace: confirm = true; break;
        case TOverwriteAnswer::SkipAll: m_replaceAll = false; [[fallthrough]];
        case TOverwriteAnswer::Skip: ++m_tally.Kept; break;
        case TOverwriteAnswer::KeepBoth:
            destFileName = question.KeepBothName;
            if (!m_jobSelection.CreateDirs) m_jobNames.insert(NamePart(destFileName));
            confirm = true;
            break;
        case TOverwriteAnswer::Cancel: m_jobStop = true; break;
    }
}

void TFMain::NameExtractedItem(std::string& fileName, bool isDirectory) {
    // Items taken from a folder of the folder view land as that folder shows them.
    const std::string& strip = m_jobSelection.StripPath;
    if (m_jobSelection.CreateDirs && !strip.empty() && fileName.size() >= strip.size() &&
        fileName.compare(0, strip.size(), strip) == 0)
        fileName.erase(0, strip.size());
    // With folder names every item has a place of its own; without, two items of one name would meet in
    // the target: the later one gets a free name before anything is written.
    if (m_jobSelection.CreateDirs || isDirectory) return;
    const std::string leaf = NamePart(fileName);
    if (m_jobNames.insert(leaf).second) return;
    const std::string target = IncludeTrailingPathDelimiter(m_jobSelection.BaseDir);
    const std::string free = FreeExtractName(target + leaf);
    m_jobNames.insert(NamePart(free));
    fileName = DirectoryPart(fileName) + NamePart(free);
}

void TFMain::AskItemPassword(const std::string& fileName, std::string& password, bool& skip) {
    // Asked again for the same item: the answer before was wrong.
    if (fileName == m_passwordItem) m_window.ShowError("The password for \"" + fileName + "\" is wrong.");
    m_passwordItem = fileName;
    std::string value;  // never the password tried before
    if (!m_window.AskItemPassword("Password for \"" + fileName + "\"", "Enter password: ", value)) {
        // Esc ends the command: the items after it would only ask again.
        skip = true;
        m_jobStop = true;
        return;
    }
    password = value;
    skip = false;
}

void TFMain::ItemFailed(const std::string& fileName, int nativeError, const std::string& message, TDZVAction& action) {
    const TItemProblem problem{fileName, nativeError, ItemFailureReason(m_engine->FileName(), nativeError, message)};
    // Left out for a reason of its own, or a method this program does not read: retrying cannot help.
    if (nativeError == int(TNativeError::ItemLeftOut)) {
        m_tally.Notes.push_back(problem);
        action = fxaIgnore;
        return;
    }
    if (nativeError == int(TNativeError::UnsupportedMethod)) {
        m_tally.Failed.push_back(problem);
        action = fxaIgnore;
        return;
    }
    switch (m_window.AskItemFailure(ItemFailureQuestion(fileName, problem.Message))) {
        case TFailureAnswer::Retry:
            action = fxaRetry;
            m_retrying = true;
            break;
        case TFailureAnswer::Skip:
            action = fxaIgnore;
            m_tally.Failed.push_back(problem);
            break;
        case TFailureAnswer::Abort:
            action = fxaAbort;
            m_tally.Failed.push_back(problem);
            m_jobStop = true;
            break;
    }
}

}  // namespace sorvel
