// The directory of a protected archive: each entry's identifier and sealed name and comment, the key
// record on the password check entry, and the authentication code over the whole directory.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coding/protect/ArchiveKeys.h"
#include "format/DirArray.h"

namespace sorvel {

// The key record of the directory (the first entry that carries one); nothing when there is none or it is
// not one this release reads.
std::optional<TKeyRecord> FindKeyRecord(const TDZVDirArray& Directory);
// Whether any entry carries a key record field, readable or not.
bool HasKeyRecordField(const TDZVDirArray& Directory);
// Sets the key record field of Item (replacing any).
void SetKeyRecordField(TDirItem& Item, const TKeyRecord& Record);

// The identifier of a protected entry; nothing for any other entry.
std::optional<TItemId> ProtectedItemId(const TDirItem& Item);
bool HasProtectedItems(const TDZVDirArray& Directory);
// Gives Item a fresh random identifier (a protected entry whose data are to be written anew).
void NewProtectedItemId(TDirItem& Item);

// The field's bytes as written: in the central header with the sealed name and comment, in the local
// header the identifier alone.
std::vector<uint8_t> ProtectedItemField(const TDirItem& Item, const TArchiveKeys& Keys);
std::vector<uint8_t> ProtectedLocalField(const TItemId& Id);

// Opens every protected entry's sealed name and comment into FileName and Comment. False (the directory
// then partly revealed, to be closed) when one does not open.
bool RevealProtectedNames(TDZVDirArray& Directory, const TArchiveKeys& Keys);

// HMAC-SHA256 under the directory key over every entry's fields (as in memory), the archive comment and the
// key record without its code.
std::array<uint8_t, 32> DirectoryCode(const TDZVDirArray& Directory, const std::string& ArchiveComment,
                                      const TKeyRecord& Record, const TArchiveKeys& Keys);

}  // namespace sorvel
