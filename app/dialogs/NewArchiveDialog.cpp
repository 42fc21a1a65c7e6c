#include "app/dialogs/NewArchiveDialog.h"

#include "app/FileNames.h"
#include "platform/Files.h"

namespace sorvel {

std::string NewArchiveFileNameOnLeave(const std::string& fileName) { return WithArchiveExtension(fileName); }

std::optional<TFieldError<TNewArchiveField>> CheckNewArchive(const TNewArchiveData& data) {
    using F = TNewArchiveField;
    if (data.FileName.empty()) return TFieldError<F>{"Please specify a valid filename!", F::FileName};
    const std::string dir = DirectoryPart(data.FileName);
    if (!dir.empty() && !DirectoryExists(dir)) return TFieldError<F>{"Invalid directory (" + dir + ")!", F::FileName};
    if (!IsValidFileName(NamePart(data.FileName))) return TFieldError<F>{"Invalid filename!", F::FileName};
    if (data.Password.empty()) return TFieldError<F>{"Password is mandatory!", F::Password};
    if (data.PasswordRepeat != data.Password)
        return TFieldError<F>{"The passwords do not match!", F::PasswordRepeat};
    return std::nullopt;
}

}  // namespace sorvel
