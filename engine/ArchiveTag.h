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

// The product and the newest version this release writes; a tag of a later version may hold what it cannot
// keep. Archives of the eight buffer ciphers keep version 1.1; a protected archive says 1.2, so that a
// release that knows only 1.1 refuses to change it.
inline constexpr const char* kArchiveTagProduct = "SORVEL";
inline constexpr const char* kArchiveTagVersion = "1.2";
inline constexpr const char* kBufferCipherTagVersion = "1.1";

// "SORVEL;1.1;" (or "SORVEL;1.2;" for caXChaCha20) + compression name + ";" + encryption name.
std::string MakeArchiveTag(TDZVCompressionAlgorithm compression, TDZVCryptoAlgorithm crypto);
// Cuts three fields at the first ";" each (a missing ";" gives an empty field and cuts nothing); the
// rest is the encryption name. Never fails: any comment gives some tag.
TArchiveTag ParseArchiveTag(const std::string& comment);

// Whether the comment was a tag at all (its product is ours); other programs' comments are not.
bool IsArchiveTag(const TArchiveTag& tag);
// Why this release must not change an archive with this tag, in plain words: the tag is of a later
// version, or names an algorithm this release does not know (new items would fall back to another one,
// weaker than the archive's). "" when it may, and for a comment that is no tag. Reading is never refused.
std::string TagWriteRefusal(const TArchiveTag& tag);

// The engine's ArchiveComment := the tag of its CompressionAlgorithm and CryptoAlgorithm. Raises what
// setting the comment raises (TNativeError::NotOpen, TNativeError::MultiVolumeModification).
void WriteArchiveTag(TDidoZovuvora& engine);
// The tag of the engine's ArchiveComment.
TArchiveTag ReadArchiveTag(const TDidoZovuvora& engine);
// Sets the engine's CompressionAlgorithm and CryptoAlgorithm from the tag's names (with the fallbacks of
// the conversions: caZLIB, caRijndael_128); the level is left alone, as the tag does not record it.
void ApplyArchiveTag(TDidoZovuvora& engine, const TArchiveTag& tag);

}  // namespace sorvel
