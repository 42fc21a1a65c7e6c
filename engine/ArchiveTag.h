// The archive tag: the comment "SORVEL;1.1;<compression name>;<encryption name>" that every archive made
// by the desktop program or the command-line tool carries, so that either can add to it later with the
// archive's own algorithms.
#pragma once
#include <string>

#include "coding/Compression.h"
#include "coding/Encryption.h"

namespace sorvel {

class TDidoZovuvora;

struct TArchiveTag {
    std::string Product;
    std::string Version;
    std::string CompressionName;
    std::string EncryptionName;
};

// "SORVEL;1.1;" + compression name + ";" + encryption name.
std::string MakeArchiveTag(TDZVCompressionAlgorithm compression, TDZVCryptoAlgorithm crypto);
// Cuts three fields at the first ";" each (a missing ";" gives an empty field and cuts nothing); the
// rest is the encryption name. Never fails: any comment gives some tag.
TArchiveTag ParseArchiveTag(const std::string& comment);

// The engine's ArchiveComment := the tag of its CompressionAlgorithm and CryptoAlgorithm. Raises what
// setting the comment raises (native errors 13 and 52).
void WriteArchiveTag(TDidoZovuvora& engine);
// The tag of the engine's ArchiveComment.
TArchiveTag ReadArchiveTag(const TDidoZovuvora& engine);
// Sets the engine's CompressionAlgorithm and CryptoAlgorithm from the tag's names (with the fallbacks of
// the conversions: caZLIB, caRijndael_128); the level is left alone, as the tag does not record it.
void ApplyArchiveTag(TDidoZovuvora& engine, const TArchiveTag& tag);

}  // namespace sorvel
