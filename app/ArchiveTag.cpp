// The tag's fields are cut in order and what remains is the last one, so a comment of another program
// still yields a tag (whose names then fall back in the conversions).
#include "app/ArchiveTag.h"

#include "app/Names.h"

namespace sorvel {

std::string MakeArchiveTag(TDZVCompressionAlgorithm compression, TDZVCryptoAlgorithm crypto) {
    return "SORVEL;1.1;" + CompressionAlgorithmToText(compression) + ";" + CryptoAlgorithmToText(crypto);
}

TArchiveTag ParseArchiveTag(const std::string& comment) {
    std::string rest = comment;
    auto cut = [&rest]() {
        const auto pos = rest.find(';');
        if (pos == std::string::npos) return std::string();
        std::string field = rest.substr(0, pos);
        rest.erase(0, pos + 1);
        return field;
    };
    TArchiveTag tag;
    tag.Product = cut();
    tag.Version = cut();
    tag.CompressionName = cut();
    tag.EncryptionName = rest;
    return tag;
}

}  // namespace sorvel
