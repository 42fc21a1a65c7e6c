// The Settings dialog's fields and the checks of OK: the template directory and the temporary directory
// are checked each on its own, so both messages can follow each other.
#pragma once
#include <string>
#include <vector>

#include "app/dialogs/FieldError.h"

namespace sorvel {

struct TSettingsData {
    int LanguageIndex = 0;       // 0 "English"; -1 (or 1, German, which has no item) shows no selection
    int DoubleClickIndex = 1;    // "None", "Execute File", "Extract File"
    std::string TemplateDir;     // shown without the trailing separator
    std::string TempDir;
};

enum class TSettingsField { TemplateDir, TempDir };

inline constexpr const char* kInvalidTempDirMessage = "Invalid temporary directory!";

// Every failing check, in order; empty when the dialog may close with OK.
std::vector<TFieldError<TSettingsField>> CheckSettings(const TSettingsData& data);

}  // namespace sorvel
