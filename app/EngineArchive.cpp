#include "app/EngineArchive.h"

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
                                     TDZVProgressPhase phase, bool&) {
        if (phase == ppStart && OnFileStarted) OnFileStarted(fileName);
    };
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
