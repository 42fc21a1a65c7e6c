// Stored names: derivation from external file names by store-path mode, the directory helpers it rests on,
// and the code-page conversion of names.
#pragma once
#include <string>

#include "format/Options.h"

namespace sorvel {

struct TStoredNameBytes {
    std::string Bytes;  // what goes into the header
    bool Utf8 = false;  // general purpose bit 11: the name needed UTF-8
};

// OEMFileNames on: code page 850, off: 1252; a name neither can hold is written as UTF-8 (bit 11).
TStoredNameBytes ToStoredCodePage(const std::string& Name, bool OEMFileNames);
// Bit 11 first (UTF-8), else the code page chosen by OEMFileNames. Result is UTF-8.
std::string FromStoredCodePage(const std::string& Bytes, bool OEMFileNames, bool Utf8Flag);

std::string MakeStoredName(const std::string& FileName, const std::string& BaseDir, TDZVStorePathMode Mode);
std::string AbsoluteDirectory(const std::string& Dir);
std::string AbsolutePath(const std::string& Dir, const std::string& FileName);
std::string DirWithSeparator(const std::string& Dir);

}  // namespace sorvel
