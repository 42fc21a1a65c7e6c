/*
 * These functions find and test the password check entry, an entry named PasswordCheckEntryName,
 * and build new archives around it. The directory lookups read the engine's working directory and
 * throw NotOpen when no archive is open. CreateTaggedArchive writes the tag and the check entry in
 * one update, before the caller's fill runs. In the protected mode it also writes a key record
 * derived once from the password. ChangeArchivePassword rewraps that record and rewrites only the
 * directory. CreateZipArchive makes a ZIP with neither tag nor check entry.
 */
#include "engine/PasswordCheck.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/ArchiveTag.h"
#include "engine/DidoZovuvora.h"
#include "engine/UpdateScope.h"
#include "format/Errors.h"
#include "format/ProtectedDirectory.h"

namespace sorvel {

namespace {
const TDZVDirArray& OpenDirectory(TDidoZovuvora& engine) {
    // An inactive engine, or one without a directory manager, is an error rather than an empty
    // directory, so a closed archive is never taken for one without a check entry.
    if (!engine.Active() || !engine.DirManager()) throw EDZVException(TNativeError::NotOpen, engine.FileName());
    return engine.DirManager()->Directory();
}
}  // namespace

bool IsPasswordCheckEntry(const std::string& storedName) { return storedName == PasswordCheckEntryName; }

// Only an entry with no stored path counts: the same name inside a folder is an ordinary item.
bool IsPasswordCheckEntry(const std::string& storedPath, const std::string& fileName) {
    return storedPath.empty() && fileName == PasswordCheckEntryName;
}

int32_t FindPasswordCheckEntry(TDidoZovuvora& engine) {
    // The working directory itself, not the search: that follows Recurse and the name part.
    const TDZVDirArray& items = OpenDirectory(engine);
    // The first match wins; -1 when there is none.
    for (int32_t i = 0; i < items.Count(); ++i)
        if (IsPasswordCheckEntry(items.ItemPtr(i).FileName)) return i;
    return -1;
}

bool HasPasswordCheckEntry(TDidoZovuvora& engine) { return FindPasswordCheckEntry(engine) >= 0; }

TPasswordCheck CheckArchivePassword(TDidoZovuvora& engine, const std::string& password) {
    const int32_t entry = FindPasswordCheckEntry(engine);
    // NoCheckEntry lets a caller tell an archive without the entry from a wrong password.
    if (entry < 0) return TPasswordCheck::NoCheckEntry;
    return engine.CheckItemPassword(entry, password) ? TPasswordCheck::Accepted : TPasswordCheck::Refused;
}

bool HasEncryptedItems(TDidoZovuvora& engine) {
    const TDZVDirArray& items = OpenDirectory(engine);
    for (int32_t i = 0; i < items.Count(); ++i)
        if (items.ItemPtr(i).IsEncrypted()) return true;
    return false;
}

bool PasswordOpensAnyItem(TDidoZovuvora& engine, const std::string& password) {
    const TDZVDirArray& items = OpenDirectory(engine);
    for (int32_t i = 0; i < items.Count(); ++i) {
        if (!items.ItemPtr(i).IsEncrypted()) continue;
        // An item whose check throws counts as not opened and the search goes on, so one damaged
        // item cannot refuse a password that opens another.
        try {
            if (engine.CheckItemPassword(i, password)) return true;
        } catch (const std::exception&) {
            // a damaged item reports itself when it is read
        }
    }
    return false;
}

void ExcludePasswordCheckEntry(TDidoZovuvora& engine) {
    auto& masks = engine.ExclusionMasks();
    // The mask is added only once, so repeated calls leave a single copy.
    if (std::find(masks.begin(), masks.end(), PasswordCheckEntryName) == masks.end())
        masks.push_back(PasswordCheckEntryName);
}

void CreateTaggedArchive(TDidoZovuvora& engine, const std::function<void()>& fill, const TArgon2Params& keyCost) {
    const bool protectedMode = engine.CryptoAlgorithm() == caXChaCha20;
    // The protected mode has no meaning without a password: its keys come from it.
    if (protectedMode && engine.Password().empty()) throw EDZVException(TNativeError::KeyRecordUnreadable, engine.FileName());
    engine.OpenArchive(0xFFFF);
    // Tag, check entry and the caller's fill all go into this one update, ended at the bottom.
    TUpdateScope update(engine);
    WriteArchiveTag(engine);
    engine.Options().SetStorePath(spNoPath);
    if (protectedMode) {
        // The one slow derivation of the command; every item's key comes from the master key it unwraps.
        TKeyRecord record;
        std::shared_ptr<const TArchiveKeys> keys = DeriveArchiveKeys(
            keyCost, engine.FileName(), [&] { return TArchiveKeys::Create(engine.Password(), keyCost, record); });
        // No keys means keyCost was refused; the creation stops before any check entry is added.
        if (!keys) throw std::invalid_argument("the Argon2id cost is outside what a reader accepts");
        engine.DirManager()->SetProtection(std::move(keys), record);
    }
    // The check entry has empty content; in the protected mode it then carries the key record as a
    // field.
    engine.AddFromString(PasswordCheckEntryName, "");
    if (protectedMode) SetKeyRecordField(engine.DirManager()->Directory().ItemPtr(FindPasswordCheckEntry(engine)),
                                         engine.DirManager()->KeyRecord());
    // fill runs after the check entry, inside the same update.
    if (fill) fill();
    update.End();
}

bool ChangeArchivePassword(TDidoZovuvora& engine, const std::string& password, const TArgon2Params& keyCost) {
    TDZVDirManager& directory = *engine.DirManager();
    // Only a protected archive has a key record to rewrap, and an empty password is refused as it
    // is at creation; both return false with nothing changed.
    if (!directory.IsProtected() || password.empty()) return false;
    const TKeyRecord old = directory.KeyRecord();
    TKeyRecord record = old;
    // Rewrap works on a copy of the record, so a failed derivation returns false with the old
    // record still in force.
    if (!DeriveArchiveKeys(keyCost, engine.FileName(),
                           [&] { return directory.ProtectionKeys()->Rewrap(password, keyCost, record); }))
        return false;
    // Only the key record changes: the directory is written again (the way a new comment is, with its
    // journal), the items stay as they are.
    directory.SetProtection(directory.ProtectionKeys(), record);
    try {
        engine.SetArchiveComment(engine.ArchiveComment());
    } catch (...) {
        // On failure the old record is put back before the exception goes on, so the new password
        // takes no effect.
        directory.SetProtection(directory.ProtectionKeys(), old);
        throw;
    }
    // The engine's password changes only after the directory has been written.
    engine.SetPassword(password);
    return true;
}

void CreateZipArchive(TDidoZovuvora& engine, const std::function<void()>& fill) {
    engine.OpenArchive(0xFFFF);
    engine.DirManager()->UseZipFlavour();
    // A failing fill cancels the whole update instead of ending it.
    engine.BeginUpdate();
    try {
        if (fill) fill();
    } catch (...) {
        engine.CancelUpdate();
        throw;
    }
    engine.EndUpdate();
}

}  // namespace sorvel
