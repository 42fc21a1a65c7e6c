// Template files: "<name>.tpl" in the template directory, one INI section with nine keys. JoinLines and
// SplitLines turn the search masks into the one-line "SearchMasks" value and back.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/FieldError.h"

namespace sorvel {

inline constexpr const char* kTemplateSection = "Halvana Archive Template";

struct TTemplateData {
    std::string Name;
    std::string ArchivFile;
    std::string BaseDir;
    std::vector<std::string> SearchMasks;
    bool IncludeSubDirs = false;
    std::string CompressionAlgorithm = "ZIP";
    std::string CompressionLevel = "Normal";
    std::string EncryptionAlgorithm = "Rijndael 256";
    std::string Password;
    std::string StorePath = "None";
};

// "|" between each two lines; no escaping.
std::string JoinLines(const std::vector<std::string>& lines);
// Inner empty parts stay lines; an empty rest after the last "|" gives no line.
std::vector<std::string> SplitLines(const std::string& text);

std::string TemplateFileName(const std::string& templateDir, const std::string& name);
// Writes the nine keys in their order, owner-readable only. Throws on a file that cannot be written.
void SaveTemplate(const std::string& templateDir, const TTemplateData& data);
// Reads the nine keys with their read defaults (a missing file gives them all); Name is set to name.
TTemplateData LoadTemplate(const std::string& templateDir, const std::string& name);

enum class TTemplateField { TemplName, FileName, BaseDir, SearchMasks, Password };
// The dialog's eight checks of OK, in order; nothing when the dialog may close.
std::optional<TFieldError<TTemplateField>> CheckTemplate(const TTemplateData& data);

// Directory part for Execute Template: up to and including the last "/" (or "\" or ":"), "" without one.
std::string TemplateArchiveDirectory(const std::string& archivFile);

}  // namespace sorvel
