// The engine's side of the item units (ItemIO.h): the settings they work under, the events they raise
// and the volume an item starts in.
#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"
#include "engine/ItemIO.h"

namespace sorvel {

TItemEventSink TBaseArchiver::ItemEvents() {
    TItemEventSink sink;
    // Per block: the file's progress, and the overall progress with the block's share of the item.
    sink.Progress = [this](const std::string& ItemName, TDZVProcessOperation Op, double Done, double Total) {
        const double fraction = Total > 0 ? Done / Total : 0;
        if (!m_events->FileProgress(ItemName, fraction * 100, Op, ppProcess)) return false;
        return m_events->OverallProgress(m_runCounts ? m_runCounts->Overall(fraction) : 0, Op, ppProcess);
    };
    sink.AskPassword = [this](const std::string& ShownName, std::string& Password) {
        return m_events->Password(ShownName, Password);
    };
    return sink;
}

TItemDataSettings TBaseArchiver::ItemDataSettings() const {
    TItemDataSettings s;
    s.ArchiveName = m_file.FileName;
    s.Compression = ItemCompressionAlgorithm();
    s.Crypto = ItemCryptoAlgorithm();
    // A protected archive's items are all of its mode, whatever its tag was made to say.
    if (m_dirManager && m_dirManager->IsProtected()) {
        s.Keys = m_dirManager->ProtectionKeys();
        s.Crypto = caXChaCha20;
    }
    s.Threads = m_threads;
    s.Zip64Mode = m_zip64Mode;
    s.Spanned = m_file.SpanningMode != smNone;
    return s;
}

TDZVVolumeNumberInfo TBaseArchiver::VolumeOfItem(const TDirItem& Item) const {
    const TDZVDirManager& dir = *m_dirManager;
    TDZVVolumeNumberInfo volume;
    volume.SetLastVolumeNumber(dir.IsZip64() ? int32_t(dir.Zip64Locator().TotalDisks) - 1
                                             : int32_t(dir.EndRecord().DiskNumber));
    // The item's own Zip64 disk number counts only where its 16-bit field holds the marker.
    volume.SetNumber(int32_t(Item.VolumeNumber()));
    return volume;
}

}  // namespace sorvel
