// The New Archive dialog's fields and rules: the archive extension added when the file name is left,
// and the checks of OK in their order.
#pragma once
#include <optional>
#include <string>

#include "app/dialogs/FieldError.h"

namespace sorvel {

struct TNewArchiveData {
    std::string FileName;
    // A standard ZIP archive (deflate, AES-256 with a password) instead of a .kvx: every ZIP tool reads it.
    bool Zip = false;
    std::string CompressionAlgorithm = "ZIP";
    std::string CompressionLevel = "Normal";
    std::string EncryptionAlgorithm = "Rijndael 256";
    std::string Password;
    // Typed a second time: a lost password cannot be recovered, a mistyped one would lose the archive.
    std::string PasswordRepeat;
};

enum class TNewArchiveField { FileName, Password, PasswordRepeat };

// The line under the encryption setting: what it protects against, and what not.
std::string EncryptionSettingNote(const std::string& encryptionName);

// The file name after the focus leaves it and when the dialog closes: ".kvx" appended unless present; for a
// ZIP archive ".zip" (letters of any case), a ".kvx" the name had for the other format becoming ".zip".
std::string NewArchiveFileNameOnLeave(const std::string& fileName, bool zip = false);
// The first failing check, or nothing when the dialog may close with OK: an empty name, a directory part
// that names no existing directory, a name part that is not a valid file name, an empty password (a ZIP
// may go without: its items are then not encrypted), a repeated password that differs.
std::optional<TFieldError<TNewArchiveField>> CheckNewArchive(const TNewArchiveData& data);

}  // namespace sorvel
