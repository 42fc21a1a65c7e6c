// The engine's password checks of single items: by name and by index.
#include <string>
#include <utility>

#include "engine/BaseArchiver.h"
#include "engine/ItemIO.h"
#include "format/Errors.h"

namespace sorvel {

// Resolves the name to an index with FindFirst over all items and raises NoSuchItem when nothing
// matches, so an unknown name is an error rather than a false.
bool TBaseArchiver::CheckItemPassword(const std::string& FileName, const std::string& Password) {
    CheckActive();
    TDZVArchiveItem found;
    if (!FindFirst(FileName, found, kSearchAllItems)) throw EDZVException(TNativeError::NoSuchItem, m_file.FileName, {FileName});
    return CheckItemPassword(found.Handle.Index, Password);
}

// An index outside the directory raises IndexOutOfBounds. An item that is not encrypted counts as
// opened by any password. Any other item has the item reader try the password on the item's
// volume.
bool TBaseArchiver::CheckItemPassword(int Index, const std::string& Password) {
    CheckActive();
    const TDZVDirArray& items = std::as_const(*m_dirManager).Directory();
    if (Index < 0 || Index >= items.Count()) throw EDZVException(TNativeError::IndexOutOfBounds, m_file.FileName);
    const TDirItem& item = items.ItemPtr(Index);
    if (!item.IsEncrypted()) return true;
    TDZVVolumeNumberInfo volume = VolumeOfItem(item);
    return m_itemReader->PasswordOpens(item, volume, Password, ItemDataSettings());
}

}  // namespace sorvel
