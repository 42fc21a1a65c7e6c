// The item loop of the mask-driven operations (extraction and deletion): confirmation, the per-item
// operation, failure actions and progress, under the engine lock.
#include <algorithm>
#include <memory>
#include <mutex>

#include "engine/BaseArchiver.h"
#include "engine/SafeTargetPath.h"
#include "format/Errors.h"
#include "format/StoredNames.h"
#include "platform/EngineLock.h"
#include "platform/Paths.h"

namespace sorvel {

void TBaseArchiver::ProcessItems(TDZVProcessOperation Op) {
    std::lock_guard<std::recursive_mutex> lock(EngineLock());
    CheckActive();
    TDZVDirArray& directory = m_dirManager->Directory();
    const bool extracting = Op == poExtract;

    m_processedCount = 0;
    m_cancelled = false;
    m_totalCount = 0;
    for (int32_t i = 0; i < directory.Count(); ++i)
        if (std::as_const(directory).ItemPtr(i).Marked) ++m_totalCount;

    // A Cancel answered in any progress event stays set for the rest of the run.
    auto overall = [&](double progress, TDZVProgressPhase phase) {
        bool cancel = false;
        DoOverallProgress(progress, Op, phase, cancel);
        m_cancelled = m_cancelled || cancel;
    };
    auto fileProgress = [&](const std::string& name, double progress, TDZVProgressPhase phase) {
        bool cancel = false;
        DoFileProgress(name, progress, Op, phase, cancel);
        m_cancelled = m_cancelled || cancel;
    };

    // Directories stay open from one extracted file to the next, for this run only.
    struct TDirCacheScope {
        std::unique_ptr<TTargetDirCache>& Cache;
        ~TDirCacheScope() { Cache.reset(); }
    } dirCacheScope{m_targetDirs};
    if (extracting) m_targetDirs = std::make_unique<TTargetDirCache>();
    // A wrong password for a ZIP archive's encrypted items must not leave their directories behind:
    // until a password is accepted, nothing is created (see ExtractOneItem).
    m_deferredDirectories.clear();
    m_awaitingPassword = false;
    if (extracting)
        for (int32_t i = 0; i < directory.Count(); ++i) {
            const TDirItem& item = std::as_const(directory).ItemPtr(i);
            if (!item.Marked || !item.IsEncrypted() || IsNativeItem(item)) continue;
            try {
                m_awaitingPassword = !CheckItemPasswordAt(i, m_password);
            } catch (const std::exception&) {
                m_awaitingPassword = false;  // a damaged item reports itself in its turn
            }
            break;
        }

    if (extracting) overall(0, ppStart);
    TDZVAction action = fxaIgnore;
    const bool walk = !m_cancelled;
    if (walk) {
        const std::string targetDir = IncludeTrailingPathDelimiter(AbsoluteDirectory(m_baseDir));
        int32_t i = 0;
        while (i < directory.Count()) {
            if (!std::as_const(directory).ItemPtr(i).Marked) {
                ++i;
                continue;
            }
            action = fxaIgnore;
            bool done = false;    // the operation ran on the item
            bool removed = false; // the item left the array; the next one has taken its place
            bool stop = false;
            std::string name = std::as_const(directory).ItemPtr(i).FileName;
            std::replace(name.begin(), name.end(), '/', PathDelim);
            for (;;) {
                try {
                    bool confirm = false;
                    DoConfirmProcessFile(name, Op, confirm);
                    if (!confirm) break;
                    if (extracting) {
                        const std::string stored = std::as_const(directory).ItemPtr(i).FileName;
                        fileProgress(stored, 0, ppStart);
                        if (m_cancelled) {
                            stop = true;
                            break;
                        }
                        ExtractOneItem(i, targetDir);
                        fileProgress(stored, 100, ppEnd);
                    } else {
                        directory.Delete(i);
                        removed = true;
                    }
                    done = true;
                    break;
                } catch (const EDZVException& e) {
                    action = fxaIgnore;
                    DoProcessFileFailure(name, Op, e.NativeError(), e.ErrorCode(), e.what(), action);
                    if (action != fxaRetry) break;
                }
            }
            if (done) ++m_processedCount;
            if (stop || m_cancelled || action == fxaAbort) break;
            if (!removed) ++i;
        }
    }
    // Directory times and modes last: every file written into a directory has changed its time.
    if (extracting && m_targetDirs) m_targetDirs->StampDirectories(m_targetDirs->Umask());
    if (extracting && walk) overall(100, ppEnd);
    if (m_cancelled || action == fxaAbort) CancelUpdate();
}

}  // namespace sorvel
