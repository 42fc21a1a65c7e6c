// Decoding one item of the working directory into a stream: its first volume made current, the item read
// from its local header on, and bad data turned into TNativeError::BadData.
#include "engine/BaseArchiver.h"
#include "engine/ItemIO.h"
#include "engine/VolumeWriter.h"
#include "format/Errors.h"
#include "format/ProtectedDirectory.h"
#include "platform/HandleStream.h"

#include <cstring>

namespace sorvel {

void TBaseArchiver::ExtractItemToStream(int Index, TStream& Output) { (void)DecodeItem(Index, Output); }

TExtractResult TBaseArchiver::DecodeItem(int Index, TStream& Output) {
    CheckActive();
    TDZVDirArray& items = m_dirManager->Directory();
    if (Index < 0 || Index >= items.Count()) throw EDZVException(TNativeError::IndexOutOfBounds, m_file.FileName);
    TDirItem& item = items.ItemPtr(Index);

    TDZVVolumeNumberInfo volume = VolumeOfItem(item);
    m_volumes->OpenVolume(volume);
    const TExtractResult result = m_itemReader->Read(Output, item, volume, m_password, ItemDataSettings());
    if (result == TExtractResult::Damaged) {
        // A write that fell short is the output's failure, not the item's: the system's reason is what the
        // user needs ("No space left on device"), also where damaged items are otherwise accepted.
        if (const int err = Output.LastWriteError(); err != 0) {
            const auto* file = dynamic_cast<const THandleStream*>(&Output);
            throw EDZVException(TNativeError::WriteFailed, m_file.FileName,
                                {file ? file->DisplayName() : std::string("the output"), std::strerror(err)});
        }
        // A protected item that does not verify is never kept, whatever is asked for damaged items: its bytes
        // may be someone's choice, not damage.
        if (ProtectedItemId(item)) throw EDZVException(TNativeError::ProtectedDataDamaged, m_file.FileName);
        if (!m_extractCorruptedFiles) throw EDZVException(TNativeError::BadData, m_file.FileName);
    }
    return result;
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
    TExtractResult result = TExtractResult::Damaged;
    try {
        result = DecodeItem(Index, text);
    } catch (const EDZVException&) {
        return std::nullopt;
    }
    if (result == TExtractResult::Skipped || result == TExtractResult::Cancelled) return std::nullopt;
    return std::string(text.Data().begin(), text.Data().end());
}

}  // namespace sorvel
