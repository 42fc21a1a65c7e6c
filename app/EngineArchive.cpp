#include "app/EngineArchive.h"

#include "engine/OpeningRule.h"
#include "platform/FileAttributes.h"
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

TRunResult TEngineArchive::Extract(const TExtractRequest& request) {
    WireQuestions();
    m_currentItem.clear();
    return m_engine.Extract(request);
}

TRunResult TEngineArchive::Add(const TAddRequest& request) {
    WireQuestions();
    return m_engine.Add(request);
}

TRunResult TEngineArchive::Delete(const TDeleteRequest& request) {
    WireQuestions();
    return m_engine.Delete(request);
}

TRunResult TEngineArchive::Test(const TTestRequest& request) {
    WireQuestions();
    m_currentItem.clear();
    return m_engine.Test(request);
}

std::string TEngineArchive::DirectoryFinding() { return RecoveredDirectoryText(m_engine); }

void TEngineArchive::SetSpanningNaming(bool advancedNaming, TDZVVolumeSize volumeSize) {
    m_engine.SpanningOptions().SetAdvancedNaming(advancedNaming);
    m_engine.SpanningOptions().SetVolumeSize(volumeSize);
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

}  // namespace sorvel
