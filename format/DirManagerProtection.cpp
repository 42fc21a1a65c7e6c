// The directory of a protected archive once its password is known: names revealed, the whole checked.
#include "format/DirManager.h"
#include "format/ProtectedDirectory.h"

namespace sorvel {

namespace {

// Compares in time independent of where the codes differ.
bool SameCode(const std::array<uint8_t, 32>& a, const std::array<uint8_t, 32>& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

bool TDZVDirManager::UnlockProtection(std::shared_ptr<const TArchiveKeys> Keys, const TKeyRecord& Record) {
    if (!Keys || !RevealProtectedNames(m_directory, *Keys)) return false;
    if (!SameCode(DirectoryCode(m_directory, m_archiveComment, Record, *Keys), Record.DirectoryMac)) return false;
    CountDuplicateNames();  // counted before over names still sealed
    SetProtection(std::move(Keys), Record);
    return true;
}

}  // namespace sorvel
