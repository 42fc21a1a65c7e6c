// The algorithms the items of an archive really use, as the status area and `info` show them: the
// compression methods and ciphers met among the items, never the fallback of a missing tag. Taken from the
// directory alone, so that an archive of a million items costs one pass over memory.
#pragma once
#include <string>

#include "engine/ArchiveTag.h"
#include "format/DirArray.h"

namespace sorvel {

class TDidoZovuvora;

inline constexpr const char* kNotEncryptedText = "not encrypted";

struct TUsedAlgorithms {
    // The names in the order first met, ", " between: "Deflate", "BZIP, PPM", "Stored, Deflate". "" when
    // the archive holds no file.
    std::string Compression;
    // "AES-256", "Twofish 256", "traditional ZIP", kNotEncryptedText; "" for an archive without files
    // and without a check entry.
    std::string Encryption;
    // "Deflate, AES-256": both, for one line.
    std::string Text() const;
};

// Native items name their compression by method code; their cipher is recorded per item only in the item
// data, so the tag names it (an archive without a valid tag: "unknown cipher"). ZIP items name their method
// and cipher in the directory. An archive without files shows the tag's algorithms, which new items get.
TUsedAlgorithms UsedAlgorithms(const TDZVDirArray& items, const TArchiveTag& tag);
// Of the engine's open archive and its tag. Raises TNativeError::NotOpen when no archive is open.
TUsedAlgorithms UsedAlgorithms(TDidoZovuvora& engine);

// What protects the open archive as a whole: "protected" (the protected mode: Argon2id key, authenticated
// items and directory, hidden names), "encrypted" (items encrypted, nothing authenticated as a whole, names
// and directory in view), "none". Raises TNativeError::NotOpen when no archive is open.
std::string ArchiveProtection(TDidoZovuvora& engine);
// The same in words, for one line.
std::string ArchiveProtectionText(const std::string& protection);

}  // namespace sorvel
