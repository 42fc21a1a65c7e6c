/*
 * Checks the Settings dialog's two directories independently and returns every failure, so a
 * caller can show both messages.
 */
#include "app/dialogs/SettingsDialog.h"

#include "platform/Files.h"

namespace sorvel {

std::vector<TFieldError<TSettingsField>> CheckSettings(const TSettingsData& data) {
    using F = TSettingsField;
    std::vector<TFieldError<F>> errors;
    // For each directory an empty text gives the "Specify" message and a missing folder the
    // "Invalid" one, never both.
    if (data.TemplateDir.empty())
        errors.push_back({"Specify the template directory!", F::TemplateDir});
    else if (!DirectoryExists(data.TemplateDir))
        errors.push_back({"Invalid template directory!", F::TemplateDir});
    if (data.TempDir.empty())
        errors.push_back({"Specify the temporary directory!", F::TempDir});
    else if (!DirectoryExists(data.TempDir))
        errors.push_back({kInvalidTempDirMessage, F::TempDir});
    return errors;
}

}  // namespace sorvel
