/*
 * Binds IArchiveEngine to a TDidoZovuvora by forwarding its settings and verbs, and turns the
 * engine's observer events into the interface's std::function callbacks. The constructor installs
 * one TObserver holding a reference back to this object, and the destructor detaches it before any
 * member is destroyed. FileProgress records each item's stored name as it starts; CurrentItem
 * later looks that name up so the overwrite question can show the whole item.
 */
#include "app/EngineArchive.h"

#include "engine/OpeningRule.h"
#include "platform/FileAttributes.h"
#include <utility>

namespace sorvel {
namespace {

// Copies field by field: a field added to both structs must also be added here, or it stays at its
// default.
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

// The engine's events as the application's callbacks: one observer, set once. A question the application
// does not handle gets the observer's default, which asks the engine's prompt.
class TEngineArchive::TObserver final : public IArchiveObserver {
public:
    explicit TObserver(TEngineArchive& Archive) : A(Archive) {}

    bool OverallProgress(TBaseArchiver&, double Progress, TDZVProcessOperation Operation,
                         TDZVProgressPhase Phase) override {
        // Cancel starts false and the engine goes on while this returns true, so without a handler
        // nothing cancels.
        bool cancel = false;
        if (A.OnOverallProgress) A.OnOverallProgress(Progress, Operation, Phase, cancel);
        return !cancel;
    }
    bool FileProgress(TBaseArchiver&, const std::string& FileName, double, TDZVProcessOperation,
                      TDZVProgressPhase Phase) override {
        // Only the start phase records the item, so m_currentItem names the item begun last when a
        // question arrives. StopRequested is polled on every phase.
        if (Phase == ppStart) {
            A.m_currentItem = FileName;
            if (A.OnFileStarted) A.OnFileStarted(FileName);
        }
        return !(A.StopRequested && A.StopRequested());
    }
    TOverwriteReply ConfirmOverwrite(TBaseArchiver& Sender, const std::string& SourceFileName,
                                     std::string& DestFileName) override {
        if (!A.OnConfirmOverwrite) return IArchiveObserver::ConfirmOverwrite(Sender, SourceFileName, DestFileName);
        bool confirm = false;
        // The engine passes the source name, but the callback gets the whole item, looked up by
        // the recorded name. A confirm the handler leaves untouched means no.
        A.OnConfirmOverwrite(A.CurrentItem(), DestFileName, confirm);
        return confirm ? TOverwriteReply::Yes : TOverwriteReply::No;
    }
    void ExtractFile(TBaseArchiver& Sender, std::string& FileName, uint32_t& FileAttr,
                     const std::string& Comment) override {
        if (!A.OnExtractFile) return IArchiveObserver::ExtractFile(Sender, FileName, FileAttr, Comment);
        // Either the directory attribute bit or a trailing "/" in the stored name is enough to
        // treat the item as a directory.
        const bool directory = (FileAttr & faDirectory) != 0 || (!FileName.empty() && FileName.back() == '/');
        A.OnExtractFile(FileName, directory);
    }
    bool Password(TBaseArchiver& Sender, const std::string& FileName, std::string& NewPassword) override {
        if (!A.OnPassword) return IArchiveObserver::Password(Sender, FileName, NewPassword);
        bool skip = false;
        A.OnPassword(FileName, NewPassword, skip);
        // A SkipFile set by the handler becomes a false return to the engine.
        return !skip;
    }
    TDZVAction ProcessFileFailure(TBaseArchiver& Sender, const std::string& FileName, TDZVProcessOperation Operation,
                                  int NativeError, int ErrorCode, const std::string& ErrorMessage) override {
        if (!A.OnProcessFileFailure)
            return IArchiveObserver::ProcessFileFailure(Sender, FileName, Operation, NativeError, ErrorCode, ErrorMessage);
        TDZVAction action = fxaIgnore;
        A.OnProcessFileFailure(FileName, NativeError, ErrorMessage, action);
        return action;
    }

private:
    TEngineArchive& A;
};

TEngineArchive::TEngineArchive() { m_engine.SetObserver(std::make_shared<TObserver>(*this)); }

TEngineArchive::~TEngineArchive() { m_engine.SetObserver(nullptr); }

TArchiveItemInfo TEngineArchive::CurrentItem() {
    TArchiveItemInfo info;
    int32_t index = -1;
    const TDZVDirManager* manager = m_engine.DirManager();
    // With no open directory or no matching name, only the name is reported and every other field
    // stays at its default.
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
    // The recorded item is cleared before each extraction or test, so a question never shows an
    // item from an earlier run.
    m_currentItem.clear();
    return m_engine.Extract(request);
}

TRunResult TEngineArchive::Add(const TAddRequest& request) {
    return m_engine.Add(request);
}

TRunResult TEngineArchive::Delete(const TDeleteRequest& request) {
    return m_engine.Delete(request);
}

TRunResult TEngineArchive::Test(const TTestRequest& request) {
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
    // ItemCount gives 0 without a directory, so this bounds check also keeps DirManager's null
    // result from being dereferenced.
    if (index < 0 || index >= ItemCount()) return false;
    FillArchiveItem(std::as_const(*m_engine.DirManager()).Directory().ItemPtr(index), m_item);
    CopyItem(m_item, item);
    return true;
}

}  // namespace sorvel
