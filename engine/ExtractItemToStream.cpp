// Decoding one item of the working directory into a stream: its first volume made current, the archive
// positioned at its local header, the item data read, and bad data turned into native error 8.
#include "engine/BaseArchiver.h"
#include "format/Errors.h"

namespace sorvel {

namespace {

constexpr int kNativeBadData = 8;
constexpr int kNativeIndexOutOfBounds = 16;

}  // namespace

void TBaseArchiver::ExtractItemToStream(int Index, TStream& Output) {
    CheckActive();
    TDZVDirArray& items = m_dirManager->Directory();
    if (Index < 0 || Index >= items.Count()) throw EDZVException(kNativeIndexOutOfBounds, m_fileName);
    TDirItem& item = items.ItemPtr(Index);

    // A cancel of an earlier run must not cut this item short; the item loop only gets here uncancelled.
    m_cancelled = false;

    TDZVVolumeNumberInfo volume;
    const TDZVDirManager& dir = *m_dirManager;
    volume.SetLastVolumeNumber(dir.IsZip64() ? int32_t(dir.Zip64Locator().TotalDisks) - 1
                                             : int32_t(dir.EndRecord().DiskNumber));
    // The item's own Zip64 disk number counts only where its 16-bit field holds the marker.
    volume.SetNumber(int32_t(item.VolumeNumber()));
    OpenVolume(volume);
    m_archiveStream->SetPosition(int64_t(item.LocalHeaderOffset64()));

    if (!ExtractItemData(*m_archiveStream, Output, item) && !m_cancelled && !m_extractCorruptedFiles &&
        !m_skipRequested)
        throw EDZVException(kNativeBadData, m_fileName);
}

std::optional<std::string> TBaseArchiver::SymbolicLinkText(int Index) {
    CheckActive();
    const TDZVDirArray& items = m_dirManager->Directory();
    if (Index < 0 || Index >= items.Count()) return std::nullopt;
    const TDirItem& item = items.ItemPtr(Index);
    constexpr uint64_t kLongestLinkText = 4096;
    if (item.IsDirectory() || !item.IsSymbolicLink() || item.UncompressedSize64() > kLongestLinkText)
        return std::nullopt;
    TMemoryStream text;
    try {
        ExtractItemToStream(Index, text);
    } catch (const EDZVException&) {
        return std::nullopt;
    }
    if (m_skipRequested || m_cancelled) return std::nullopt;
    return std::string(text.Data().begin(), text.Data().end());
}

}  // namespace sorvel
