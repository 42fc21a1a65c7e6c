// The archive tag that every archive made by the program carries as its comment, and the name of the
// hidden item that the archive password is tested against.
#pragma once
#include <string>

#include "coding/Compression.h"
#include "coding/Encryption.h"

namespace sorvel {

inline constexpr const char* PasswordCheckEntryName = "7QX2M9KD40LPW83ZR5TN61VB2HJC8F";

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

}  // namespace sorvel
