// The small dialog of "Compress" from the file manager: the new archive's name, its format and its password
// in one window, and the checks of OK in their order.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/FieldError.h"

namespace sorvel {

struct TCompressData {
    std::string Folder;  // where the archive is made: the folder of the files (shown, not edited)
    std::string Name;    // the archive's name, with or without its extension
    bool Zip = false;    // a standard ZIP archive instead of a .kvx
    std::string Password;
    std::string PasswordRepeat;
};

enum class TCompressField { Name, Password, PasswordRepeat };

// The name offered first: the one file's or folder's name without its extension, or for several the name
// of the folder that holds them ("Archive" at the root).
std::string DefaultCompressName(const std::vector<std::string>& files);
// The archive's full path: Folder + Name, with ".kvx" or ".zip" appended unless the name already ends in
// it (without regard to case).
std::string CompressArchivePath(const TCompressData& data);
// The first failing check, or nothing: an empty name, a name with "/" or only dots, a .kvx without a
// password (a ZIP may go without: its items are then not encrypted), a repeated password that differs.
std::optional<TFieldError<TCompressField>> CheckCompress(const TCompressData& data);

}  // namespace sorvel
