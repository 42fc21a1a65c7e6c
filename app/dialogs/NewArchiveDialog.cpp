/*
 * Gives the New Archive dialog its file name completion, the note under the encryption choice and
 * the check of OK. The check stops at the first failing field and names the field to focus.
 */
#include "app/dialogs/NewArchiveDialog.h"

#include "app/FileNames.h"
#include "platform/Files.h"
#include "platform/TextCase.h"

namespace sorvel {

std::string NewArchiveFileNameOnLeave(const std::string& fileName, bool zip) {
    // Outside ZIP mode, and for an empty name, the extension rule is WithArchiveExtension's.
    if (!zip || fileName.empty()) return WithArchiveExtension(fileName);
    std::string name = fileName;
    const auto endsWith = [&name](const char* ext) {
        return name.size() >= 4 && AsciiLowerCase(name.substr(name.size() - 4)) == ext;
    };
    if (endsWith(".zip")) return name;
    // The ".kvx" match is exact in case and needs a name before it: "Data.kvx" becomes "Data.zip",
    // and "Notes.ZIP" stays as it is.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".kvx") == 0) name.resize(name.size() - 4);
    return name + ".zip";
}

std::string EncryptionSettingNote(const std::string& encryptionName) {
    if (encryptionName == "XChaCha20-Poly1305")
        return "Contents, names and the archive's list are protected: a slow, salted key from the password, and "
               "any change of the archive is detected. Sizes and dates stay readable.";
    if (encryptionName == "DES Single")
        return "Weak: a 56-bit key that can be found by trying. Contents only; names, sizes and changes are not "
               "protected.";
    // Every other name, the default "Rijndael 256" among them, gets this note.
    return "Contents only: the key is a quick, unsalted hash of the password, so passwords can be tried fast; "
           "names and sizes are readable and changes go unnoticed.";
}

std::optional<TFieldError<TNewArchiveField>> CheckNewArchive(const TNewArchiveData& data) {
    using F = TNewArchiveField;
    if (data.FileName.empty()) return TFieldError<F>{"Please specify a valid filename!", F::FileName};
    const std::string dir = DirectoryPart(data.FileName);
    if (!dir.empty() && !DirectoryExists(dir)) return TFieldError<F>{"Invalid directory (" + dir + ")!", F::FileName};
    if (!IsValidFileName(NamePart(data.FileName))) return TFieldError<F>{"Invalid filename!", F::FileName};
    // With Zip set an empty password passes, yet the repeat below must then be empty as well.
    if (data.Password.empty() && !data.Zip) return TFieldError<F>{"Password is mandatory!", F::Password};
    if (data.PasswordRepeat != data.Password)
        return TFieldError<F>{"The passwords do not match!", F::PasswordRepeat};
    return std::nullopt;
}

}  // namespace sorvel
