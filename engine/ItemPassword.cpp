// The engine's password checks of single items: by name, by index, and the asking until one passes.
#include <string>
#include <utility>

#include "engine/BaseArchiver.h"
#include "engine/ItemIO.h"
#include "format/Errors.h"
#include "platform/Paths.h"

namespace sorvel {

bool TBaseArchiver::CheckItemPassword(const std::string& FileName, const std::string& Password) {
    CheckActive();
    TDZVArchiveItem found;
    if (!FindFirst(FileName, found, kSearchAllItems)) throw EDZVException(TNativeError::NoSuchItem, m_file.FileName, {FileName});
    return CheckItemPassword(found.Handle.Index, Password);
}

bool TBaseArchiver::AcceptItemPassword(int Index) {
    for (;;) {
        if (CheckItemPassword(Index, m_password)) return true;
        const std::string name = m_dirManager->Directory().ItemPtr(Index).FileName;
        bool skip = false;
        DoPassword(ToPlatformSeparators(name), m_password, skip);
        if (skip) return false;
    }
}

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
