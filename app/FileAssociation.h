// The association of ".kvx" files with the program on a desktop that follows the freedesktop.org
// conventions: a shared-mime-info package and a desktop entry in the user's data directory.
#pragma once
#include <string>

namespace sorvel {

inline constexpr const char* kArchiveMimeType = "application/x-sorvel-archive";

struct TAssociationFile {
    std::string Path;
    std::string Content;
};

// dataHome with a trailing "/"; programPath the program's full path.
TAssociationFile MimePackageFile(const std::string& dataHome);
TAssociationFile DesktopEntryFile(const std::string& dataHome, const std::string& programPath);
// The program path as one argument of a desktop entry's Exec key (quoted and escaped when needed).
std::string DesktopExecArgument(const std::string& programPath);

// Writes both files where their content differs (creating directories); true when one was written.
// Throws std::runtime_error naming the file that cannot be written.
bool WriteFileAssociation(const std::string& dataHome, const std::string& programPath);

}  // namespace sorvel
