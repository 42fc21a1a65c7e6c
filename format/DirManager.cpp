/*
 * Constructs the manager over a stream for a directory host and implements its small state
 * operations: the empty native end record, the switch to ZIP flavour, volume switching and stream
 * rebinding, the comment limit, and the snapshot used for an update transaction.
 */
#include "format/DirManager.h"

#include "format/FormatConstants.h"
#include "format/ItemText.h"

namespace sorvel {

// m_foreignStream is set when Stream is not the host's archive stream; such a manager never spans
// volumes or follows the host's stream changes.
TDZVDirManager::TDZVDirManager(TStream& Stream, IDZVDirHost& Host, bool IsNew)
    : m_stream(&Stream), m_host(Host), m_isNew(IsNew), m_foreignStream(&Stream != Host.ArchiveStream()) {
    ClearDirectory();
    if (IsNew) {
        m_host.SetFirstVolume();
        if (!m_host.SFXStub().empty()) WriteStub();
    }
}

void TDZVDirManager::ClearDirectory() {
    m_directory.SetCount(0);
    m_endRecord = TEndRecord();
    m_endRecord.Signature = kNativeEndSignature;
}

void TDZVDirManager::UseZipFlavour() {
    // Only an empty directory switches flavour; once items exist the end record keeps its
    // signature.
    if (m_directory.Count() == 0) m_endRecord.Signature = kZipEndSignature;
}

bool TDZVDirManager::MultiVolume() const { return !m_foreignStream && m_host.SpanningMode() != smNone; }

void TDZVDirManager::SwitchVolume(TDZVVolumeNumberInfo& Volume) {
    if (m_foreignStream) return;
    // A null return from the host keeps the current stream.
    if (TStream* stream = m_host.SwitchVolume(Volume)) m_stream = stream;
}

void TDZVDirManager::RebindStream(TStream& Stream) {
    if (!m_foreignStream) m_stream = &Stream;
}

void TDZVDirManager::SetArchiveComment(const std::string& Comment) {
    m_archiveComment = LimitUtf8(Comment, kMaxCommentBytes);
}

void TDZVDirManager::TakeSnapshot() {
    for (int32_t i = 0; i < m_directory.Count(); ++i) {
        TDirItem& item = m_directory.ItemPtr(i);
        item.IsNew = false;
        // Each item remembers its position at snapshot time, e.g. the fourth item gets 3, so
        // restored items can be matched back.
        item.SnapshotIndex = i;
    }
    m_snapshot.Assign(m_directory);
}

void TDZVDirManager::RestoreSnapshot() { m_directory.Assign(m_snapshot); }

}  // namespace sorvel
