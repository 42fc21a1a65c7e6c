// Items of other ZIP tools: stored (0), deflated (8), bzip2 (12) or LZMA (14), in the clear, under the
// traditional ZIP cipher or under WinZip's AES (method 99, the real method in its 0x9901 field). The
// data are read in 1 MiB chunks, decrypted and decoded chunk by chunk. AES data are read twice: their
// authentication code is checked before a byte of output is written.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipAes.h"
#include "coding/ZipCrypt.h"
#include "coding/ZipMethods.h"
#include "engine/ExtractPrefetch.h"
#include "engine/ItemIO.h"
#include "engine/ItemSizes.h"
#include "engine/ZipItemKind.h"
#include "engine/ZipKeysAhead.h"
#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr size_t kChunk = 0x100000;
constexpr size_t kEncryptionHeaderSize = 12;
constexpr uint16_t kFlagDataDescriptor = 0x0008;

// The check byte of the decrypted encryption header: with a data descriptor the CRC was not known when
// the header was made, so the high byte of the file time stands in for it.
bool HeaderMatches(uint8_t (&header)[kEncryptionHeaderSize], const std::string& password, const TDirItem& item,
                   TZipCryptKeys& keys) {
    ZipCryptInit(password, keys, header);
    uint8_t expected = (item.Flags & kFlagDataDescriptor) ? uint8_t(item.LastModTime >> 8) : uint8_t(item.Crc32 >> 24);
    return header[kEncryptionHeaderSize - 1] == expected;
}

bool AesFieldOf(const TDirItem& item, TZipAesField& field) {
    for (const TExtraField& extra : item.ExtraFields)
        if (extra.HeaderID == kAesExtraID) return TZipAesField::Parse(extra.Data.data(), extra.Data.size(), field);
    return false;
}

// The method the data were compressed with; for AES items the one of the 0x9901 field.
bool DataMethod(const TDirItem& item, uint16_t& method) {
    method = item.Method;
    if (item.Method != kMethodAes) return true;
    TZipAesField field;
    if (!AesFieldOf(item, field)) return false;
    method = field.Method;
    return true;
}

// What an extraction worker needs to know of an item to decode it ahead.
struct TAheadFacts {
    uint16_t Method = 0;  // of the data
    bool Aes = false;
    TZipAesField Field;
};

// The item's whole stored data at once, read ahead (TExtractPrefetch): what ReadData does in the item's turn,
// with the same progress calls, for items that open with the password and are whole; anything else is left
// to the item's turn, which deals with it as ever.
bool DecodeAhead(const TAheadFacts& facts, const TStoredReader& read, uint64_t storedSize, uint64_t plainSize,
                 const std::string& password, TStream& output, const TItemDataEvents& events,
                 TItemReadResult& result) {
    const size_t saltSize = facts.Field.SaltSize();
    const uint64_t overhead = facts.Aes ? saltSize + kZipAesVerifierSize + kZipAesCodeSize : 0;
    if (storedSize < overhead) return false;
    std::vector<uint8_t> stored(static_cast<size_t>(storedSize));
    if (!read(stored.data(), stored.size())) return false;
    const uint64_t toRead = storedSize - overhead;
    uint8_t* data = stored.data() + (facts.Aes ? saltSize + kZipAesVerifierSize : 0);
    if (facts.Aes) {
        for (uint64_t done = 0; done < toRead; done += kChunk)
            if (!events.BeforeBlock(0, double(storedSize))) return false;
        TZipAes cipher;
        uint8_t verifier[kZipAesVerifierSize], computed[kZipAesCodeSize];
        cipher.Init(password, facts.Field.Strength, stored.data(), verifier);
        if (std::memcmp(verifier, stored.data() + saltSize, kZipAesVerifierSize) != 0) return false;
        cipher.Authenticate(data, size_t(toRead));
        cipher.Code(computed);
        if (std::memcmp(computed, data + toRead, kZipAesCodeSize) != 0) return false;
        cipher.DecryptChecked(data, size_t(toRead));
    }
    for (uint64_t done = 0; done < toRead; done += kChunk)
        if (!events.BeforeBlock(double(done), double(storedSize))) return false;
    std::unique_ptr<TZipDecoder> decoder;
    try {
        decoder = MakeZipDecoder(facts.Method, plainSize);
    } catch (...) {
        return false;
    }
    if (!decoder) return false;
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t written = 0;
    const TZipEmit emit = [&](const uint8_t* bytes, size_t n) {
        if (!WithinDeclaredSize(plainSize, written, n)) return false;
        UpdateCRC32(bytes, int64_t(n), crc);
        if (output.Write(bytes, n) != n) return false;
        written += n;
        return true;
    };
    if (!decoder->DecodeWhole(data, size_t(toRead), emit)) return false;
    result.Ok = true;
    result.BytesWritten = written;
    result.Crc = ~crc;
    return true;
}

}  // namespace

bool TZipItemKind::DecodesAhead(const TDirItem& Item) const {
    uint16_t method = 0;
    if (!DataMethod(Item, method) || Item.IsEncrypted() != (Item.Method == kMethodAes)) return false;
    return method == kZipMethodStored || method == kZipMethodDeflated;
}

TAheadDecode TZipItemKind::AheadDecode(const TDirItem& Item) const {
    TAheadFacts facts;
    facts.Aes = Item.Method == kMethodAes;
    if (!DecodesAhead(Item) || (facts.Aes && !AesFieldOf(Item, facts.Field)) || !DataMethod(Item, facts.Method))
        return [](const TStoredReader&, uint64_t, uint64_t, const std::string&, TStream&, const TItemDataEvents&,
                  TItemReadResult&) { return false; };
    return [facts](const TStoredReader& read, uint64_t storedSize, uint64_t plainSize, const std::string& password,
                   TStream& output, const TItemDataEvents& events, TItemReadResult& result) {
        return DecodeAhead(facts, read, storedSize, plainSize, password, output, events, result);
    };
}

bool TZipItemKind::DerivesKeyAhead(const TDirItem& Item, uint8_t& Strength) const {
    TZipAesField field;
    if (Item.Method != kMethodAes || !AesFieldOf(Item, field)) return false;
    Strength = field.Strength;
    return true;
}

bool TZipItemKind::HasCrc(const TDirItem& Item) const {
    if (Item.Method != kMethodAes) return true;
    TZipAesField field;
    return !AesFieldOf(Item, field) || field.VendorVersion != 2;  // AE-2 leaves the CRC out (zero)
}

void TZipItemKind::CheckReadable(const TDirItem& Item, const std::string& ArchiveName) const {
    uint16_t method = 0;
    if (!DataMethod(Item, method))
        throw EDZVException(TNativeError::UnsupportedMethod, ArchiveName, {ZipMethodDescription(Item.Method)});
    if (!IsReadableZipMethod(method))
        throw EDZVException(TNativeError::UnsupportedMethod, ArchiveName, {ZipMethodDescription(method)});
}

TItemAlgorithms TZipItemKind::Algorithms(const TDirItem& Item, const std::string&) const {
    TItemAlgorithms names;
    TZipAesField aes;
    const bool isAes = Item.Method == kMethodAes && AesFieldOf(Item, aes);
    names.Compression = ZipMethodName(isAes ? aes.Method : Item.Method);
    if (isAes)
        names.Encryption = "AES-" + std::to_string(aes.KeySize() * 8);
    else if (Item.IsEncrypted())
        names.Encryption = "traditional ZIP";
    return names;
}

bool TZipItemKind::PasswordOpens(IItemSource& Source, const TDirItem& Item, const std::string& Password) const {
    Source.PositionAtData(Item);
    TZipAesField field;
    if (Item.Method == kMethodAes) {
        if (!AesFieldOf(Item, field)) return false;
        uint8_t salt[16 + kZipAesVerifierSize];
        const size_t saltSize = field.SaltSize();
        if (!Source.Read(salt, saltSize + kZipAesVerifierSize)) return false;
        uint8_t verifier[kZipAesVerifierSize];
        TZipAes aes;
        aes.Init(Password, field.Strength, salt, verifier);
        return std::memcmp(verifier, salt + saltSize, kZipAesVerifierSize) == 0;
    }
    uint8_t header[kEncryptionHeaderSize];
    if (!Source.Read(header, sizeof header)) return false;
    TZipCryptKeys keys;
    return HeaderMatches(header, Password, Item, keys);
}

TExtractResult TZipItemKind::ReadData(IItemSource& Source, TDirItem& Item, TStream& Output, std::string& Password,
                                      TItemDataRead& Read) const {
    constexpr TExtractResult kDamaged = TExtractResult::Damaged;
    // An item decoded ahead needs nothing more of the archive; bytes in a file written ahead serve only as that
    // file, taken over as the output.
    if (TExtractPrefetch* prefetch = Source.Prefetch()) {
        const TDecodedItem* decoded = prefetch->Take(Item.LocalHeaderOffset64(), Item.CompressedSize64(),
                                                     Item.UncompressedSize64(),
                                                     Item.IsEncrypted() ? Password : std::string());
        if (decoded && (!decoded->InFile || decoded->FileIsOutput)) {
            TItemDataEvents events;
            events.BeforeBlock = [&](double done, double total) { return Source.Progress(done, total); };
            const TItemReadResult r = WriteDecodedItem(*decoded, Output, events);
            if (r.Cancelled) return TExtractResult::Cancelled;
            if (!r.Ok) return kDamaged;
            Read.BytesWritten = r.BytesWritten;
            Read.Crc = r.Crc;
            return TExtractResult::Done;
        }
    }
    Source.PositionAtData(Item);
    CheckReadable(Item, Source.Settings().ArchiveName);
    const bool encrypted = Item.IsEncrypted();
    const bool aes = Item.Method == kMethodAes;
    const uint64_t compressed = Item.CompressedSize64();
    const uint64_t expected = Item.UncompressedSize64();
    uint16_t method = 0;
    if (!DataMethod(Item, method)) return kDamaged;
    std::unique_ptr<TZipDecoder> decoder;
    try {
        decoder = MakeZipDecoder(method, expected);
    } catch (...) {
        return kDamaged;
    }
    if (!decoder) return kDamaged;

    TZipCryptKeys keys;
    TZipAes cipher;
    TZipAesField field;
    uint64_t overhead = 0;  // stored bytes that are not data: encryption header, salt, verifier, code
    if (aes) {
        if (!AesFieldOf(Item, field)) return kDamaged;
        overhead = field.SaltSize() + kZipAesVerifierSize + kZipAesCodeSize;
    } else if (encrypted) {
        overhead = kEncryptionHeaderSize;
    }
    if (compressed < overhead) return kDamaged;
    if (encrypted || aes) {
        // Each try starts from the same place; the header may lie behind a volume change.
        const TItemPlace start = Source.Place();
        for (bool first = true;; first = false) {
            if (!first) Source.ReturnTo(start);
            if (aes) {
                uint8_t stored[16 + kZipAesVerifierSize];
                const size_t saltSize = field.SaltSize();
                if (!Source.Read(stored, saltSize + kZipAesVerifierSize)) return kDamaged;
                uint8_t verifier[kZipAesVerifierSize];
                // Keys derived ahead serve the first try (they are given only for this salt and password).
                TZipAesKeys ahead;
                TZipKeysAhead* keysAhead = first ? Source.KeysAhead() : nullptr;
                if (keysAhead && keysAhead->Take(Item.LocalHeaderOffset64(), stored, field.Strength, Password, ahead))
                    cipher.Init(ahead, field.Strength, verifier);
                else
                    cipher.Init(Password, field.Strength, stored, verifier);
                if (std::memcmp(verifier, stored + saltSize, kZipAesVerifierSize) == 0) break;
            } else {
                uint8_t header[kEncryptionHeaderSize];
                if (!Source.Read(header, sizeof header)) return kDamaged;
                if (HeaderMatches(header, Password, Item, keys)) break;
            }
            if (!Source.AskPassword(ToPlatformSeparators(Item.FileName), Password)) return TExtractResult::Skipped;
        }
    }
    const uint64_t toRead = compressed - overhead;

    std::vector<uint8_t> input;
    try {
        input.resize(size_t(std::min<uint64_t>(kChunk, std::max<uint64_t>(toRead, kZipAesCodeSize))));
    } catch (...) {
        return kDamaged;
    }

    if (aes) {
        // The whole of the data is authenticated first; then read again from its start and decoded.
        const TItemPlace dataStart = Source.Place();
        for (uint64_t done = 0; done < toRead;) {
            if (!Source.Progress(0, double(compressed))) return TExtractResult::Cancelled;
            const size_t n = size_t(std::min<uint64_t>(kChunk, toRead - done));
            if (!Source.Read(input.data(), n)) return kDamaged;
            cipher.Authenticate(input.data(), n);
            done += n;
        }
        uint8_t stored[kZipAesCodeSize], computed[kZipAesCodeSize];
        if (!Source.Read(stored, sizeof stored)) return kDamaged;
        cipher.Code(computed);
        if (std::memcmp(stored, computed, sizeof stored) != 0) return kDamaged;
        Source.ReturnTo(dataStart);
        cipher.Rewind();
    }

    // Hands on n bytes of plain output; more than the directory announces is damage (or a bomb).
    uint32_t crc = 0xFFFFFFFFu;
    const TZipEmit emit = [&](const uint8_t* data, size_t n) {
        if (!WithinDeclaredSize(expected, Read.BytesWritten, n)) return false;
        UpdateCRC32(data, int64_t(n), crc);
        if (Output.Write(data, n) != n) return false;
        Read.BytesWritten += n;
        return true;
    };

    uint64_t consumed = 0;
    while (consumed < toRead) {
        // A cancel ends the item here, without an error.
        if (!Source.Progress(double(consumed), double(compressed))) return TExtractResult::Cancelled;
        const size_t n = size_t(std::min<uint64_t>(kChunk, toRead - consumed));
        if (!Source.Read(input.data(), n)) return kDamaged;
        if (aes)
            cipher.DecryptChecked(input.data(), n);
        else if (encrypted)
            ZipCryptDecode(input.data(), int64_t(n), keys);
        consumed += n;
        try {
            const bool whole = n == toRead;  // the item's data in one piece
            if (!(whole ? decoder->DecodeWhole(input.data(), n, emit) : decoder->Decode(input.data(), n, emit)))
                return kDamaged;
        } catch (const std::bad_alloc&) {
            return kDamaged;
        }
    }
    Read.Crc = ~crc;
    return TExtractResult::Done;
}

}  // namespace sorvel
