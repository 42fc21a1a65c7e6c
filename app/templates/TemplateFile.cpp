/*
 * Stores archive templates as INI files and reads them back. SaveTemplate and LoadTemplate map
 * each TTemplateData field to one key of kTemplateSection, and JoinLines and SplitLines pack the
 * search mask list into one value and unpack it. CheckTemplate tests the dialog's values before
 * they are saved. TemplateArchiveDirectory gives Execute Template the folder to test before it
 * creates the archive.
 */
#include "app/templates/TemplateFile.h"

#include "app/FileNames.h"
#include "app/IniFile.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    // For {"*.txt", "*.doc"} the result is "*.txt|*.doc"; an empty list gives an empty string.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "|" : "") + lines[i];
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string rest = text;
    // Each pass keeps the text before the first bar, then drops that text and the bar: "a||b"
    // gives "a", "", "b".
    for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1))
        lines.push_back(rest.substr(0, bar));
    // So "a|" gives only "a", an empty value gives no masks, and JoinLines({"a", ""}) does not
    // come back unchanged.
    if (!rest.empty()) lines.push_back(rest);
    return lines;
}

std::string TemplateFileName(const std::string& templateDir, const std::string& name) {
    return IncludeTrailingPathDelimiter(templateDir) + name + ".tpl";
}

void SaveTemplate(const std::string& templateDir, const TTemplateData& d) {
    TIniFile ini(TemplateFileName(templateDir, d.Name));
    ini.SetPrivate(true);  // the password is in plain text
    const char* s = kTemplateSection;
    ini.WriteString(s, "ArchivFile", d.ArchivFile);
    ini.WriteString(s, "BaseDir", d.BaseDir);
    ini.WriteString(s, "SearchMasks", JoinLines(d.SearchMasks));
    // Stored as "1" or "0" and read back with ReadInteger, where any non-zero number means true.
    ini.WriteString(s, "IncludeSubDirs", d.IncludeSubDirs ? "1" : "0");
    ini.WriteString(s, "CompressionAlgorithm", d.CompressionAlgorithm);
    ini.WriteString(s, "CompressionLevel", d.CompressionLevel);
    ini.WriteString(s, "EncryptionAlgorithm", d.EncryptionAlgorithm);
    ini.WriteString(s, "Password", d.Password);
    ini.WriteString(s, "StorePath", d.StorePath);
    ini.Save();
}

TTemplateData LoadTemplate(const std::string& templateDir, const std::string& name) {
    const TIniFile ini(TemplateFileName(templateDir, name));
    const char* s = kTemplateSection;
    TTemplateData d;
    d.Name = name;
    d.ArchivFile = ini.ReadString(s, "ArchivFile", "");
    d.BaseDir = ini.ReadString(s, "BaseDir", "");
    d.SearchMasks = SplitLines(ini.ReadString(s, "SearchMasks", ""));
    d.IncludeSubDirs = ini.ReadInteger(s, "IncludeSubDirs", 0) != 0;
    d.CompressionAlgorithm = ini.ReadString(s, "CompressionAlgorithm", "ZIP");
    d.CompressionLevel = ini.ReadString(s, "CompressionLevel", "Normal");
    // A file without this key reads as "None", while a fresh TTemplateData starts with "Rijndael
    // 256".
    d.EncryptionAlgorithm = ini.ReadString(s, "EncryptionAlgorithm", "None");
    d.Password = ini.ReadString(s, "Password", "");
    d.StorePath = ini.ReadString(s, "StorePath", "None");
    return d;
}

std::optional<TFieldError<TTemplateField>> CheckTemplate(const TTemplateData& d) {
    using F = TTemplateField;
    // The first failing check returns and names the field for the dialog, so the later checks are
    // not reached.
    if (d.Name.empty()) return TFieldError<F>{"Please specify a valid template name!", F::TemplName};
    if (d.ArchivFile.empty()) return TFieldError<F>{"Enter a valid archive filename!", F::FileName};
    const std::string dir = DirectoryPart(d.ArchivFile);
    // A bare file name has an empty directory part and skips this check.
    if (!dir.empty() && !DirectoryExists(dir)) return TFieldError<F>{"Invalid directory (" + dir + ")!", F::FileName};
    if (!IsValidFileName(NamePart(d.ArchivFile))) return TFieldError<F>{"Invalid filename!", F::FileName};
    if (d.BaseDir.empty()) return TFieldError<F>{"Specify the base directory!", F::BaseDir};
    if (!DirectoryExists(d.BaseDir)) return TFieldError<F>{"Invalid base directory!", F::BaseDir};
    bool blank = true;
    // Stays true when there are no masks, or when each mask holds only spaces, tabs and line ends.
    for (const auto& line : d.SearchMasks) blank = blank && line.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank)
        return TFieldError<F>{"No search criteria defined!", F::SearchMasks};
    // Required whatever EncryptionAlgorithm holds.
    if (d.Password.empty()) return TFieldError<F>{"Password is mandatory!", F::Password};
    return std::nullopt;
}

std::string TemplateArchiveDirectory(const std::string& archivFile) {
    const size_t sep = archivFile.find_last_of("/\\:");
    // For "C:\a\b.zip" this gives "C:\a\", for "C:b.zip" it gives "C:", and for "b.zip" an empty
    // string.
    return sep == std::string::npos ? std::string() : archivFile.substr(0, sep + 1);
}

}  // namespace sorvel
