// Stored names: derivation from external file names by store-path mode, the directory helpers it rests on,
// and the code-page conversion of names and comments.
#pragma once
#include <string>

#include "format/Options.h"

namespace sorvel {

struct TStoredNameBytes {
    std::string Bytes;  // what goes into the header
    bool Utf8 = false;  // general purpose bit 11: the name needed UTF-8
};

// OEMFileNames on: code page 850, off: 1252; a name neither can hold is written as UTF-8 (bit 11).
// Bytes that are not UTF-8 at all are written unchanged without bit 11.
TStoredNameBytes ToStoredCodePage(const std::string& Name, bool OEMFileNames);
// Bit 11 first (UTF-8), else the code page chosen by OEMFileNames. Result is UTF-8.
std::string FromStoredCodePage(const std::string& Bytes, bool OEMFileNames, bool Utf8Flag);
// Comments are written as their UTF-8 bytes; bytes read back that are not valid UTF-8 are taken as
// code page 1252. Result is UTF-8.
std::string CommentFromStored(const std::string& Bytes);

// The stored name of FileName under Mode: "/" separators, no leading separator, "" when nothing is left.
// A relative FileName is taken against BaseDir (empty: the current directory, which is read, never
// changed); spRelativePath stores a file outside BaseDir with its absolute path. Pure string work: the
// files need not exist. Never throws for any input.
std::string MakeStoredName(const std::string& FileName, const std::string& BaseDir, TDZVStorePathMode Mode);
// The absolute, normalised form of Dir without a trailing separator (the root stays "/"); an empty Dir
// is the current directory.
std::string AbsoluteDirectory(const std::string& Dir);
// FileName made absolute against Dir and normalised ("." and ".." resolved).
std::string AbsolutePath(const std::string& Dir, const std::string& FileName);
// Dir with a trailing separator; an empty Dir means the current directory.
std::string DirWithSeparator(const std::string& Dir);

}  // namespace sorvel
