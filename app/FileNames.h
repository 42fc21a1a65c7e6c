// File-name rules of the dialogs: which names are accepted, the directory and name parts of a typed
// path ("/" and "\" both separate; ":" is an ordinary character) and the archive extension rule.
#pragma once
#include <string>

namespace sorvel {

// False for a name that is empty after trimming blanks and control characters; otherwise true exactly
// when every character is a blank, one of "#$%&()+-._", a digit or an ASCII letter.
bool IsValidFileName(const std::string& name);
// Everything up to and including the last "/" or "\" ("" when there is none).
std::string DirectoryPart(const std::string& path);
// Everything after the last "/" or "\".
std::string NamePart(const std::string& path);
// A non-empty path whose name part does not end in ".kvx" (from its last ".", case-sensitive) gets
// ".kvx" appended: "a.zip" -> "a.zip.kvx", "a.KVX" -> "a.KVX.kvx".
std::string WithArchiveExtension(const std::string& path);

}  // namespace sorvel
