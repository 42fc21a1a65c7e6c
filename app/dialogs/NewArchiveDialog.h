// The New Archive dialog's fields and rules: the archive extension added when the file name is left,
// and the checks of OK in their order.
#pragma once
#include <optional>
#include <string>

#include "app/dialogs/FieldError.h"

namespace sorvel {

struct TNewArchiveData {
    std::string FileName;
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

// The file name after the focus leaves it and when the dialog closes: ".kvx" appended unless present.
std::string NewArchiveFileNameOnLeave(const std::string& fileName);
// The first failing check, or nothing when the dialog may close with OK: an empty name, a directory part
// that names no existing directory, a name part that is not a valid file name, an empty password, a
// repeated password that differs.
std::optional<TFieldError<TNewArchiveField>> CheckNewArchive(const TNewArchiveData& data);

}  // namespace sorvel
