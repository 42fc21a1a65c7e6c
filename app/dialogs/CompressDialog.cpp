/*
 * Offers a new archive's name from the chosen files, turns the dialog's folder and name into the
 * archive's path with the format's extension, and checks the dialog's fields. The checks run in a
 * fixed order and return only the first failure, so the name is checked before the passwords.
 */
#include "app/dialogs/CompressDialog.h"

#include "app/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

namespace sorvel {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Extension(bool zip) { return zip ? ".zip" : ".kvx"; }

}  // namespace

std::string DefaultCompressName(const std::vector<std::string>& files) {
    if (files.empty()) return "Archive";
    // Relative names are first resolved against the current directory.
    const std::string first = WithoutTrailingSlashes(ExpandFileName(GetCurrentDir(), files.front()));
    if (files.size() == 1 && first != "/") {
        const std::string name = NamePart(first);
        const size_t dot = name.rfind('.');
        // A folder's name is all of it ("project.d"); a file's loses its extension, not a leading dot.
        if (DirectoryExists(first) || dot == std::string::npos || dot == 0) return name;
        return name.substr(0, dot);
    }
    // With several files, only the first file's folder is looked at.
    const std::string parent = NamePart(WithoutTrailingSlashes(DirectoryPart(first)));
    return parent.empty() || parent == "/" ? "Archive" : parent;
}

std::string CompressArchivePath(const TCompressData& data) {
    const std::string ext = Extension(data.Zip);
    std::string name = data.Name;
    // "Backup.KVX" is kept as it is, and "Backup" becomes "Backup.kvx".
    if (name.size() < ext.size() || AsciiLowerCase(name.substr(name.size() - ext.size())) != ext) name += ext;
    return IncludeTrailingPathDelimiter(data.Folder) + name;
}

std::optional<TFieldError<TCompressField>> CheckCompress(const TCompressData& data) {
    using F = TCompressField;
    if (data.Name.find_first_not_of(" \t") == std::string::npos)
        return TFieldError<F>{"Please specify a valid filename!", F::Name};
    // A name of only dots, such as "." or "..", is rejected.
    if (data.Name.find('/') != std::string::npos || data.Name.find_first_not_of('.') == std::string::npos)
        return TFieldError<F>{"Invalid filename!", F::Name};
    if (!data.Zip && data.Password.empty()) return TFieldError<F>{"Password is mandatory!", F::Password};
    if (data.PasswordRepeat != data.Password) return TFieldError<F>{"The passwords do not match!", F::PasswordRepeat};
    return std::nullopt;
}

}  // namespace sorvel
