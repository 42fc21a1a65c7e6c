#include "app/EngineArchive.h"

#include "engine/OpeningRule.h"
#include "format/Errors.h"
#include "platform/FileAttributes.h"
#include "platform/NullStream.h"
#include <utility>

namespace sorvel {
namespace {

void CopyItem(const TDZVArchiveItem& from, TArchiveItemInfo& to) {
    to.FileName = from.FileName;
    to.StoredPath = from.StoredPath;
    to.CompressedSize = from.CompressedSize;
    to.UncompressedSize = from.UncompressedSize;
    to.CompressionRate = from.CompressionRate;
    to.Encrypted = from.Encrypted;
    to.LastModFileDate = from.LastModFileDate;
    to.LastModFileTime = from.LastModFileTime;
    to.CRC = from.CRC;
    to.ExternalFileAttributes = from.ExternalFileAttributes;
    to.Comment = from.Comment;
}

}  // namespace

TEngineArchive::TEngineArchive() {
    m_engine.OnOverallProgress = [this](TBaseArchiver&, double progress, TDZVProcessOperation op,
                                        TDZVProgressPhase phase, bool& cancel) {
        if (OnOverallProgress) OnOverallProgress(progress, op, phase, cancel);
    };
    m_engine.OnFileProgress = [this](TBaseArchiver&, const std::string& fileName, double, TDZVProcessOperation,
                                     TDZVProgressPhase phase, bool& cancel) {
        if (phase == ppStart) {
            m_currentItem = fileName;
            if (OnFileStarted) OnFileStarted(fileName);
        }
        if (StopRequested && StopRequested()) cancel = true;
    };
}

void TEngineArchive::WireQuestions() {
    m_engine.OnConfirmOverwrite = nullptr;
    if (OnConfirmOverwrite)
        m_engine.OnConfirmOverwrite = [this](TBaseArchiver&, const std::string&, std::string& dest, bool& confirm) {
            OnConfirmOverwrite(CurrentItem(), dest, confirm);
        };
    m_engine.OnExtractFile = nullptr;
    if (OnExtractFile)
        m_engine.OnExtractFile = [this](TBaseArchiver&, std::string& fileName, uint32_t& attributes, const std::string&) {
            const bool directory = (attributes & faDirectory) != 0 || (!fileName.empty() && fileName.back() == '/');
            OnExtractFile(fileName, directory);
        };
    m_engine.OnPassword = nullptr;
    if (OnPassword)
        m_engine.OnPassword = [this](TBaseArchiver&, const std::string& fileName, std::string& password, bool& skip) {
            OnPassword(fileName, password, skip);
            m_passwordSkipped = m_passwordSkipped || skip;
        };
    m_engine.OnProcessFileFailure = nullptr;
    if (OnProcessFileFailure)
        m_engine.OnProcessFileFailure = [this](TBaseArchiver&, const std::string& fileName, TDZVProcessOperation,
                                               int nativeError, int, const std::string& message, TDZVAction& action) {
            OnProcessFileFailure(fileName, nativeError, message, action);
        };
}

TArchiveItemInfo TEngineArchive::CurrentItem() {
    TArchiveItemInfo info;
    int32_t index = -1;
    const TDZVDirManager* manager = m_engine.DirManager();
    if (!manager || !manager->Directory().FindByName(m_currentItem, index)) {
        info.FileName = m_currentItem;
        return info;
    }
    TDZVArchiveItem item;
    FillArchiveItem(manager->Directory().ItemPtr(index), item);
    CopyItem(item, info);
    return info;
}

void TEngineArchive::AddFiles() {
    WireQuestions();
    m_engine.AddFiles();
}

void TEngineArchive::ExtractFiles() {
    WireQuestions();
    m_currentItem.clear();
    m_engine.ExtractFiles();
}

void TEngineArchive::DeleteFiles() {
    WireQuestions();
    m_engine.DeleteFiles();
}

void TEngineArchive::ExtractItems(const std::vector<int32_t>& indices) {
    WireQuestions();
    m_currentItem.clear();
    m_engine.ExtractItems(indices);
}

void TEngineArchive::DeleteItems(const std::vector<int32_t>& indices) {
    WireQuestions();
    m_engine.DeleteItems(indices);
}

std::string TEngineArchive::DirectoryFinding() { return RecoveredDirectoryText(m_engine); }

std::vector<TItemProblem> TEngineArchive::TestItems() {
    WireQuestions();
    std::vector<TItemProblem> problems;
    TDZVDirManager* manager = m_engine.DirManager();
    if (!manager) throw EDZVException(TNativeError::NotOpen, m_engine.FileName());
    std::vector<int32_t> files;
    for (int32_t i = 0; i < manager->Directory().Count(); ++i) {
        const TDirItem& item = manager->Directory().ItemPtr(i);
        if (!item.IsDirectory() && !IsPasswordCheckEntry(item.FileName)) files.push_back(i);
    }
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string name = manager->Directory().ItemPtr(files[n]).FileName;
        bool cancel = false;
        m_currentItem = name;
        if (OnFileStarted) OnFileStarted(name);
        if (OnOverallProgress) OnOverallProgress(100.0 * double(n) / double(files.size()), poTest, ppProcess, cancel);
        if (cancel || (StopRequested && StopRequested())) break;
        m_passwordSkipped = false;
        try {
            TNullStream sink;
            m_engine.ExtractItemToStream(files[n], sink);
            if (m_passwordSkipped) problems.push_back({name, 0, "skipped: no valid password"});
        } catch (const EDZVException& e) {
            problems.push_back({name, e.NativeError(), e.PlainMessage()});
        } catch (const std::exception& e) {
            problems.push_back({name, 0, e.what()});
        }
    }
    return problems;
}

void TEngineArchive::SetSpanningNaming(bool advancedNaming, TDZVVolumeSize volumeSize) {
    m_engine.SpanningOptions().SetAdvancedNaming(advancedNaming);
    m_engine.SpanningOptions().SetVolumeSize(volumeSize);
}

void TEngineArchive::AddFromString(const std::string& storedName, const std::string& text) {
    m_engine.AddFromString(storedName, text);
}

bool TEngineArchive::FindFirst(const std::string& mask, TArchiveItemInfo& item, int searchAttr) {
    if (!m_engine.FindFirst(mask, m_search, searchAttr)) return false;
    CopyItem(m_search, item);
    return true;
}

bool TEngineArchive::FindNext(TArchiveItemInfo& item) {
    if (!m_engine.FindNext(m_search)) return false;
    CopyItem(m_search, item);
    return true;
}

int32_t TEngineArchive::ItemCount() {
    TDZVDirManager* directory = m_engine.DirManager();
    return directory ? directory->Directory().Count() : 0;
}

bool TEngineArchive::ItemAt(int32_t index, TArchiveItemInfo& item) {
    if (index < 0 || index >= ItemCount()) return false;
    FillArchiveItem(std::as_const(*m_engine.DirManager()).Directory().ItemPtr(index), m_item);
    CopyItem(m_item, item);
    return true;
}

bool TEngineArchive::CheckItemPassword(const std::string& storedName, const std::string& password) {
    return m_engine.CheckItemPassword(storedName, password);
}

}  // namespace sorvel
