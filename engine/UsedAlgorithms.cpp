/*
 * Reports the compression and cipher names that an archive's file items use, each kept once in the
 * order first met. Directories are passed over, and password check entries add only their cipher.
 * When no file is stored and the tag is valid and accepted for writing, the tag's names are
 * reported instead. An archive of a foreign kind reports its kind and "not encrypted".
 * ArchiveProtection grades the open archive as protected, encrypted or none, and
 * ArchiveProtectionText puts the grade into words.
 */
#include "engine/UsedAlgorithms.h"

#include <vector>

#include "engine/AlgorithmNames.h"
#include "engine/DidoZovuvora.h"
#include "engine/ItemKind.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"

namespace sorvel {

namespace {

// Handed to each item's Algorithms when the tag is missing or names no known crypto algorithm.
constexpr const char* kUnknownCipher = "unknown cipher";

// Distinct names in the order first met; archives use one or two, so a list beats a set.
class TNameList {
public:
    // A linear scan; a repeated name keeps its first position.
    void Add(const std::string& name) {
        for (const std::string& known : m_names)
            if (known == name) return;
        m_names.push_back(name);
    }
    bool Empty() const { return m_names.empty(); }
    std::string Joined() const {
        std::string text;
        // Example: Add("Stored"), Add("Deflate"), Add("Stored") joins to "Stored, Deflate".
        for (const std::string& name : m_names) text += (text.empty() ? "" : ", ") + name;
        return text;
    }

private:
    std::vector<std::string> m_names;
};

void AddItem(const TDirItem& item, const TArchiveTag& tag, TNameList& compression, TNameList& encryption) {
    // Native items do not record their cipher: the tag names it.
    const std::string archiveCipher =
        IsArchiveTag(tag) && IsCryptoAlgorithmName(tag.EncryptionName) ? tag.EncryptionName : kUnknownCipher;
    const TItemAlgorithms names = ItemKindOf(item).Algorithms(item, archiveCipher);
    // A check entry gives a cipher but no compression name, so it alone shows no method.
    if (!IsPasswordCheckEntry(item.FileName)) compression.Add(names.Compression);
    if (!names.Encryption.empty()) encryption.Add(names.Encryption);
}

}  // namespace

std::string TUsedAlgorithms::Text() const {
    // Example: "Deflate" and "AES-256" give "Deflate, AES-256"; when either is empty, the other
    // stands alone.
    if (Compression.empty()) return Encryption;
    return Encryption.empty() ? Compression : Compression + ", " + Encryption;
}

TUsedAlgorithms UsedAlgorithms(const TDZVDirArray& items, const TArchiveTag& tag) {
    TNameList compression, encryption;
    bool anyFile = false, checkEntry = false;
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TDirItem& item = items.ItemPtr(i);
        if (item.IsDirectory()) continue;
        const bool isCheckEntry = IsPasswordCheckEntry(item.FileName);
        anyFile = anyFile || !isCheckEntry;
        checkEntry = checkEntry || isCheckEntry;
        AddItem(item, tag, compression, encryption);
    }
    TUsedAlgorithms used;
    const bool validTag = IsArchiveTag(tag) && TagWriteRefusal(tag).empty();
    // A check entry alone counts as no file. With a check entry, the encryption comes from that
    // entry's cipher instead, or "not encrypted" when it has none.
    if (!anyFile && validTag) {
        // Nothing stored yet: what the next items will get.
        used.Compression = tag.CompressionName;
        if (!checkEntry) used.Encryption = tag.EncryptionName;
    } else {
        used.Compression = compression.Joined();
    }
    if (!encryption.Empty()) used.Encryption = encryption.Joined();
    else if (anyFile || checkEntry) used.Encryption = kNotEncryptedText;
    return used;
}

std::string ArchiveProtection(TDidoZovuvora& engine) {
    if (!engine.Active() || !engine.DirManager()) throw EDZVException(TNativeError::NotOpen, engine.FileName());
    // This is tested first, so a protected archive never reports "encrypted".
    if (engine.DirManager()->IsProtected()) return "protected";
    const TDZVDirArray& items = engine.DirManager()->Directory();
    for (int32_t i = 0; i < items.Count(); ++i)
        if (items.ItemPtr(i).IsEncrypted() && !IsPasswordCheckEntry(items.ItemPtr(i).FileName)) return "encrypted";
    return "none";
}

std::string ArchiveProtectionText(const std::string& protection) {
    if (protection == "protected")
        return "protected: Argon2id key, XChaCha20-Poly1305 authenticated data, names hidden, directory "
               "authenticated";
    if (protection == "encrypted")
        return "encrypted, not authenticated: names, sizes and the directory can be read or changed unnoticed";
    // Any other string, "none" included, gets this text.
    return "none: the items are not encrypted";
}

TUsedAlgorithms UsedAlgorithms(TDidoZovuvora& engine) {
    if (!engine.Active() || !engine.DirManager()) throw EDZVException(TNativeError::NotOpen, engine.FileName());
    // An archive of another kind says its kind: its entries' own coding is the kind's business.
    if (const std::string kind = engine.ForeignKind(); !kind.empty()) {
        TUsedAlgorithms used;
        used.Compression = kind;
        used.Encryption = kNotEncryptedText;
        return used;
    }
    return UsedAlgorithms(engine.DirManager()->Directory(), ReadArchiveTag(engine));
}

}  // namespace sorvel
