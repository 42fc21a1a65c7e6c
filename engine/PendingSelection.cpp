// Temporary: an exact-name FindFirst so that the password check links until selection by masks lands.
// Delete this file in the change that implements FindFirst/FindNext.
#include "engine/BaseArchiver.h"

namespace sorvel {

bool TBaseArchiver::FindFirst(const std::string& FileMask, TDZVArchiveItem& Item, int SearchAttr) {
    (void)SearchAttr;
    int32_t index = -1;
    if (!m_dirManager->Directory().FindByName(FileMask, index)) return false;
    Item.Handle.Index = index;
    return true;
}

}  // namespace sorvel
