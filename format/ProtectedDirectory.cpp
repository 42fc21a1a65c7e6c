/*
 * Keeps the protection data of an archive's directory in extra fields and computes the directory's
 * authentication code. On writing, NewProtectedItemId gives an entry a random identifier,
 * ProtectedLocalField is the identifier-only form for the local header, and ProtectedItemField
 * seals the length-prefixed name and comment under that identifier for the central header. On
 * reading, RevealProtectedNames opens the sealed bytes into FileName and Comment and cuts the
 * field back to the identifier alone. DirectoryCode feeds every entry's fields, FileName and
 * Comment as they stand in memory into an HMAC under the directory key.
 */
#include "format/ProtectedDirectory.h"

#include <algorithm>
#include <cstring>

#include "coding/protect/HmacSha256.h"
#include "platform/ByteOrder.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {

// The version byte at the front of every protected item field; ProtectedItemId rejects any other
// value.
constexpr uint8_t kItemFieldVersion = 1;
// The identifier-only field: version byte, then the identifier; the central form appends the
// sealed bytes after these.
constexpr size_t kLocalFieldSize = 1 + sizeof(TItemId);

// The first field with the id; any later duplicates are not looked at.
const TExtraField* FieldOf(const TDirItem& item, uint16_t id) {
    for (const TExtraField& field : item.ExtraFields)
        if (field.HeaderID == id) return &field;
    return nullptr;
}

// Erasing first leaves exactly one field with the id, now at the end of the list.
void SetField(TDirItem& item, uint16_t id, std::vector<uint8_t> data) {
    std::erase_if(item.ExtraFields, [id](const TExtraField& f) { return f.HeaderID == id; });
    item.ExtraFields.push_back({id, uint16_t(data.size()), std::move(data)});
}

// A 16-bit little-endian length, then the bytes; longer texts are cut to 65,535 bytes. A 3-byte
// text appends 5 bytes.
void PutText(std::vector<uint8_t>& out, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    const size_t at = out.size();
    out.resize(at + 2 + n);
    StoreLE16(out.data() + at, uint16_t(n));
    if (n) std::memcpy(out.data() + at + 2, text.data(), n);
}

// Reads back one PutText item and advances pos past it; false when the length or its bytes run
// past the end, leaving text unchanged.
bool TakeText(const std::vector<uint8_t>& in, size_t& pos, std::string& text) {
    if (in.size() - pos < 2) return false;
    const size_t n = LoadLE16(in.data() + pos);
    pos += 2;
    if (in.size() - pos < n) return false;
    text.assign(reinterpret_cast<const char*>(in.data() + pos), n);
    pos += n;
    return true;
}

// The code's input, fed in pieces: every length is written before its bytes, so no two directories give
// the same stream.
class TCodeInput {
public:
    // The HMAC is keyed with the 32-byte directory key.
    explicit TCodeInput(const TArchiveKeys& keys) : m_mac(keys.DirectoryKey(), 32) {}
    void U16(uint16_t v) { Put(v, 2); }
    void U32(uint32_t v) { Put(v, 4); }
    void U64(uint64_t v) { Put(v, 8); }
    void Bytes(const void* p, size_t n) { m_mac.Update(p, n); }
    void Text(const std::string& s) {
        U32(uint32_t(s.size()));
        Bytes(s.data(), s.size());
    }
    std::array<uint8_t, 32> Final() { return m_mac.Final(); }

private:
    // StoreLE64 puts the low byte first, so the first n bytes are v's low n bytes: U16(0x1234)
    // feeds 34 12.
    void Put(uint64_t v, size_t n) {
        uint8_t b[8];
        StoreLE64(b, v);
        m_mac.Update(b, n);
    }
    THmacSha256 m_mac;
};

}  // namespace

// Only the first entry with the field counts; if its record does not parse, later entries are not
// tried.
std::optional<TKeyRecord> FindKeyRecord(const TDZVDirArray& Directory) {
    for (int32_t i = 0; i < Directory.Count(); ++i)
        if (const TExtraField* field = FieldOf(Directory.ItemPtr(i), kKeyRecordExtraID))
            return TKeyRecord::Parse(field->Data.data(), field->Data.size());
    return std::nullopt;
}

bool HasKeyRecordField(const TDZVDirArray& Directory) {
    for (int32_t i = 0; i < Directory.Count(); ++i)
        if (FieldOf(Directory.ItemPtr(i), kKeyRecordExtraID)) return true;
    return false;
}

void SetKeyRecordField(TDirItem& Item, const TKeyRecord& Record) { SetField(Item, kKeyRecordExtraID, Record.Bytes()); }

std::optional<TItemId> ProtectedItemId(const TDirItem& Item) {
    const TExtraField* field = FieldOf(Item, kProtectedItemExtraID);
    // A short field or another version gives nothing, though HasProtectedItems still counts such
    // an entry.
    if (!field || field->Data.size() < kLocalFieldSize || field->Data[0] != kItemFieldVersion) return std::nullopt;
    TItemId id;
    std::memcpy(id.data(), field->Data.data() + 1, id.size());
    return id;
}

bool HasProtectedItems(const TDZVDirArray& Directory) {
    for (int32_t i = 0; i < Directory.Count(); ++i)
        if (FieldOf(Directory.ItemPtr(i), kProtectedItemExtraID)) return true;
    return false;
}

void NewProtectedItemId(TDirItem& Item) {
    TItemId id;
    FillSecureRandom(id.data(), id.size());
    SetField(Item, kProtectedItemExtraID, ProtectedLocalField(id));
}

std::vector<uint8_t> ProtectedLocalField(const TItemId& Id) {
    std::vector<uint8_t> out(kLocalFieldSize);
    out[0] = kItemFieldVersion;
    std::memcpy(out.data() + 1, Id.data(), Id.size());
    return out;
}

std::vector<uint8_t> ProtectedItemField(const TDirItem& Item, const TArchiveKeys& Keys) {
    // Throws std::bad_optional_access unless Item already holds a readable identifier field.
    const TItemId id = ProtectedItemId(Item).value();
    std::vector<uint8_t> plain;
    PutText(plain, Item.FileName);
    PutText(plain, Item.Comment);
    const std::vector<uint8_t> sealed = Keys.SealNames(id, plain);
    std::vector<uint8_t> out = ProtectedLocalField(id);
    // Result layout: version byte, identifier, sealed bytes.
    out.resize(kLocalFieldSize + sealed.size());
    std::memcpy(out.data() + kLocalFieldSize, sealed.data(), sealed.size());
    return out;
}

bool RevealProtectedNames(TDZVDirArray& Directory, const TArchiveKeys& Keys) {
    for (int32_t i = 0; i < Directory.Count(); ++i) {
        TDirItem& item = Directory.ItemPtr(i);
        const TExtraField* field = FieldOf(item, kProtectedItemExtraID);
        if (!field) continue;
        const std::optional<TItemId> id = ProtectedItemId(item);
        // A field that is present but unreadable fails the whole call; entries before it stay
        // revealed.
        if (!id) return false;
        const auto plain = Keys.OpenNames(*id, field->Data.data() + kLocalFieldSize, field->Data.size() - kLocalFieldSize);
        if (!plain) return false;
        size_t pos = 0;
        std::string name, comment;
        // Both texts must parse and use up every opened byte; trailing bytes reject the entry.
        if (!TakeText(*plain, pos, name) || !TakeText(*plain, pos, comment) || pos != plain->size()) return false;
        item.FileName = std::move(name);
        item.Comment = std::move(comment);
        // The stored name length is kept in step with the revealed name.
        item.FileNameLength = uint16_t(item.FileName.size());
        // Only the identifier stays: the sealed bytes are made anew whenever the directory is written.
        SetField(item, kProtectedItemExtraID, ProtectedLocalField(*id));
    }
    return true;
}

std::array<uint8_t, 32> DirectoryCode(const TDZVDirArray& Directory, const std::string& ArchiveComment,
                                      const TKeyRecord& Record, const TArchiveKeys& Keys) {
    TCodeInput in(Keys);
    // The count goes first, so directories that differ only in where one entry's bytes end still
    // give different streams.
    in.U64(uint64_t(Directory.Count()));
    for (int32_t i = 0; i < Directory.Count(); ++i) {
        const TDirItem& item = Directory.ItemPtr(i);
        in.U16(item.VersionMadeBy);
        in.U16(item.VersionNeeded);
        // The name's form bits follow from the bytes stored in the name field, which is empty here.
        in.U16(uint16_t(item.Flags & ~(kFlagUtf8Name | kFlagRawName)));
        in.U16(item.Method);
        in.U16(item.LastModTime);
        in.U16(item.LastModDate);
        in.U32(item.Crc32);
        // The 64-bit sizes and offset are fed whether or not the entry uses Zip64 fields.
        in.U64(item.CompressedSize64());
        in.U64(item.UncompressedSize64());
        in.U32(item.VolumeNumber());
        in.U16(item.InternalAttributes);
        in.U32(item.ExternalAttributes);
        in.U64(item.LocalHeaderOffset64());
        // An entry without a readable identifier feeds a default identifier, so every entry
        // contributes the same number of identifier bytes.
        const TItemId id = ProtectedItemId(item).value_or(TItemId{});
        in.Bytes(id.data(), id.size());
        in.Text(item.FileName);
        in.Text(item.Comment);
    }
    in.Text(ArchiveComment);
    const std::vector<uint8_t> record = Record.Bytes();
    // Only the record's bytes before its code field are fed, since that field holds this result.
    in.Bytes(record.data(), TKeyRecord::MacOffset);
    return in.Final();
}

}  // namespace sorvel
