// The commit that ends an update transaction. For now the items' data are written by the operations
// themselves, so the commit writes the directory; the rewrite of changed items comes with adding.
#include "engine/BaseArchiver.h"

namespace sorvel {

void TBaseArchiver::CommitUpdate() {
    if (m_updateCount <= 0) return;
    m_updateCount = 0;
    m_dirManager->SaveDirectory(false);
}

}  // namespace sorvel
