// The password check entry: a hidden, empty item that every archive made by the desktop program or the
// command-line tool holds, encrypted under the archive's password, so that a password can be tested
// before anything is shown. Also the creation of such an archive with its tag.
#pragma once
#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "coding/protect/Argon2Key.h"
#include "format/Errors.h"

namespace sorvel {

class TDidoZovuvora;

inline constexpr const char* PasswordCheckEntryName = "7QX2M9KD40LPW83ZR5TN61VB2HJC8F";

// Whether an item is the check entry: exactly its name, at the top (an item of that name in a folder is
// an ordinary item). storedName with "/" separators; storedPath as FindFirst reports it.
bool IsPasswordCheckEntry(const std::string& storedName);
bool IsPasswordCheckEntry(const std::string& storedPath, const std::string& fileName);

// The index of the check entry in the working directory, -1 when there is none. Whatever the engine's
// options (Recurse, masks) were left at. Raises TNativeError::NotOpen when no archive is open.
int32_t FindPasswordCheckEntry(TDidoZovuvora& engine);
// Whether the open archive holds the check entry. Raises TNativeError::NotOpen when no archive is open.
bool HasPasswordCheckEntry(TDidoZovuvora& engine);

enum class TPasswordCheck { NoCheckEntry, Accepted, Refused };
// Tests password against the check entry; neither reads nor changes the engine's Password. An entry
// stored without encryption accepts every password.
TPasswordCheck CheckArchivePassword(TDidoZovuvora& engine, const std::string& password);

// For an archive without a check entry (a ZIP archive of another tool): whether any item is encrypted,
// and whether password opens at least one of them (their passwords may differ). An item whose header
// cannot be read counts as not opened.
bool HasEncryptedItems(TDidoZovuvora& engine);
bool PasswordOpensAnyItem(TDidoZovuvora& engine, const std::string& password);

// Puts the entry's name into the engine's ExclusionMasks (once), so that adding never takes a file of
// that name and extracting and deleting never select the entry.
void ExcludePasswordCheckEntry(TDidoZovuvora& engine);

// The New Archive sequence on the engine's current FileName, algorithms, level and Password: creates the
// file (replacing any), writes the archive tag, sets Options.StorePath to spNoPath and stores the check
// entry (encrypted when Password is not empty). Fill, when given, runs inside the same update, so the
// archive is written once (a new split archive must be written in one go). On an exception the update
// is cancelled and the exception raised again; the archive stays open.
// With CryptoAlgorithm caXChaCha20 the archive is protected: Argon2id with keyCost makes the key that wraps
// its random master key (raises TNativeError::KeyRecordUnreadable without a password).
void CreateTaggedArchive(TDidoZovuvora& engine, const std::function<void()>& fill = {},
                         const TArgon2Params& keyCost = kArgon2Defaults);

// Runs one Argon2id derivation of a protected archive's keys (Derive) at Cost: when the memory it asks for
// cannot be had, raises TNativeError::KeyMemoryUnavailable, so that it is never taken for a wrong password.
template <class F>
auto DeriveArchiveKeys(const TArgon2Params& Cost, const std::string& ArchiveName, F&& Derive) -> decltype(Derive());

// A protected archive, opened with its password: its master key wrapped anew under password (fresh salt,
// keyCost), the directory written again; no item is recompressed or re-encrypted. False when the archive
// is not protected or password is empty.
bool ChangeArchivePassword(TDidoZovuvora& engine, const std::string& password,
                           const TArgon2Params& keyCost = kArgon2Defaults);

// A standard ZIP archive on the engine's current FileName, level and Password: no tag, no check entry;
// its items are standard ZIP items (deflated at the level or stored, WinZip AES-256 when Password is not
// empty). Fill runs inside the one update, as with CreateTaggedArchive.
void CreateZipArchive(TDidoZovuvora& engine, const std::function<void()>& fill = {});

template <class F>
auto DeriveArchiveKeys(const TArgon2Params& Cost, const std::string& ArchiveName, F&& Derive) -> decltype(Derive()) {
    try {
        return Derive();
    } catch (const std::bad_alloc&) {
        throw EDZVException(TNativeError::KeyMemoryUnavailable, ArchiveName, {std::to_string(Cost.MemoryKiB / 1024)});
    }
}

}  // namespace sorvel
