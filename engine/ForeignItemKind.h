// The kind of the entries of an archive of another format (tar, cpio, 7z, ISO 9660, ar, RAR, a single
// compressed file), read through TForeignItems (ForeignItems.h). Installed for the whole archive when one is
// opened (TItemReader::SetArchiveKind), so that its entries are listed, tested and extracted by the same
// extraction run as any item; it is never written, and its ReadOnlyFormat refuses every change.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/ItemKind.h"

namespace sorvel {

class TDZVDirArray;
class TForeignItems;

class TForeignItemKind final : public TItemKind {
public:
    // The kind of the archive FileName when its content (whatever its name says) is of another format;
    // nullptr when it is not, and always for an archive that starts with a signature of this program's own
    // or of ZIP. Raises TNativeError::ForeignUnreadable with the reason when it is one that cannot be read.
    static std::unique_ptr<TForeignItemKind> Open(const std::string& FileName);
    explicit TForeignItemKind(std::unique_ptr<TForeignItems> Items);
    ~TForeignItemKind() override;
    TForeignItemKind(const TForeignItemKind&) = delete;
    TForeignItemKind& operator=(const TForeignItemKind&) = delete;

    // Enters every entry as an item of Directory, in archive order.
    void FillDirectory(TDZVDirArray& Directory) const;

    void CheckReadable(const TDirItem&, const std::string&) const override {}
    // The entry's data decoded. The archive is read through one reader, entry after entry: one decode at a
    // time. The extraction run's workers never come here (DecodesAhead and DerivesKeyAhead are false); a
    // second thread waits for its turn, and a decode started from a progress event of the one running (which
    // would move the reader under it) is refused as damage.
    TExtractResult ReadData(IItemSource& Source, TDirItem& Item, TStream& Output, std::string& Password,
                            TItemDataRead& Read) const override;
    // The format's own checks (a compressed stream's check sum) are made while decoding.
    bool HasCrc(const TDirItem&) const override { return false; }
    // No entry is encrypted.
    bool PasswordOpens(IItemSource&, const TDirItem&, const std::string&) const override { return true; }
    bool WaitsForPassword() const override { return false; }
    bool DecodesAhead(const TDirItem&) const override { return false; }
    bool DerivesKeyAhead(const TDirItem&, uint8_t&) const override { return false; }
    // The format as the compression; never encrypted.
    TItemAlgorithms Algorithms(const TDirItem& Item, const std::string& ArchiveCipher) const override;
    std::string Refusal(const TDirItem& Item) const override;
    // "tar.gz", "7z", "iso", "gz", ...
    std::string ReadOnlyFormat() const override;

private:
    std::unique_ptr<TForeignItems> m_items;
    mutable std::recursive_mutex m_reading;  // recursive: a re-entry on the same thread is found, not deadlocked
    mutable bool m_busy = false;             // under m_reading
};

}  // namespace sorvel
