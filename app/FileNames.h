// File-name rules of the dialogs: which names are accepted, the directory and name parts of a typed
// path ("/" and "\" both separate; ":" is an ordinary character) and the archive extension rule.
#pragma once
#include <functional>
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

namespace sorvel {

// The first free name beside path for a second file of its name: "readme (2).txt", "readme (3).txt", ...
// (the number goes before the last "." of the name part; a name without one, or starting with its only
// ".", gets it at the end). taken says whether a candidate (full path) is in use.
std::string KeepBothName(const std::string& path, const std::function<bool(const std::string&)>& taken);

}  // namespace sorvel
