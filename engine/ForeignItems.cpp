#include "engine/ForeignItems.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/ItemSizes.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "format/ItemTimes.h"
#include "platform/ByteOrder.h"
#include "platform/DosDateTime.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr size_t kChunk = 256 * 1024;
// The most bytes of hard-linked files kept in memory at once.
constexpr uint64_t kKeptBudget = 64u << 20;

// The POSIX types of the kinds of entry that are listed but never made on disk.
constexpr uint32_t kPosixTypeFifo = 0010000;
constexpr uint32_t kPosixTypeCharacterDevice = 0020000;
constexpr uint32_t kPosixTypeBlockDevice = 0060000;
constexpr uint32_t kPosixTypeSocket = 0140000;

uint32_t PosixTypeOf(TForeignEntryType Type) {
    switch (Type) {
        case TForeignEntryType::Directory: return kPosixTypeDirectory;
        case TForeignEntryType::SymbolicLink: return kPosixTypeSymbolicLink;
        case TForeignEntryType::Fifo: return kPosixTypeFifo;
        case TForeignEntryType::CharacterDevice: return kPosixTypeCharacterDevice;
        case TForeignEntryType::BlockDevice: return kPosixTypeBlockDevice;
        case TForeignEntryType::Socket: return kPosixTypeSocket;
        default: return kPosixTypeRegular;
    }
}

const char* SpecialKind(TForeignEntryType Type) {
    switch (Type) {
        case TForeignEntryType::Fifo: return "a FIFO";
        case TForeignEntryType::CharacterDevice: return "a character device";
        case TForeignEntryType::BlockDevice: return "a block device";
        case TForeignEntryType::Socket: return "a socket";
        default: return nullptr;
    }
}

// The stored name without the "./" that many tools put in front; directories end with "/".
std::string ItemName(std::string Name, bool Directory) {
    while (Name.size() >= 2 && Name[0] == '.' && Name[1] == '/') Name.erase(0, 2);
    while (Name.size() > 1 && Name.back() == '/' && Name[Name.size() - 2] == '/') Name.pop_back();
    if (Name == "." || Name == "/") Name.clear();
    if (Directory && !Name.empty() && Name.back() != '/') Name += '/';
    return Name;
}

// The name a hard link is looked up by: an item's name without a directory's "/".
std::string LinkKey(const std::string& Name) {
    std::string key = ItemName(Name, false);
    if (!key.empty() && key.back() == '/') key.pop_back();
    return key;
}

// The single item of a compressed file: the file's name without the compression's suffix.
std::string SingleItemName(const std::string& ArchiveName) {
    const std::string base = ExtractFileName(ArchiveName);
    static const char* const kSuffixes[] = {".gz", ".bz2", ".xz", ".lzma", ".zst", ".lz4", ".Z"};
    for (const char* suffix : kSuffixes) {
        const std::string s(suffix);
        if (base.size() > s.size() && base.compare(base.size() - s.size(), s.size(), s) == 0)
            return base.substr(0, base.size() - s.size());
    }
    return base + ".out";
}

bool StartsWithOwnSignature(TStream& Source) {
    uint8_t head[4] = {};
    Source.SetPosition(0);
    if (Source.Read(head, sizeof head) != sizeof head) return false;
    const uint32_t signature = LoadLE32(head);
    for (uint32_t own : {kNativeLocalSignature, kNativeCentralSignature, kNativeEndSignature, kZipLocalSignature,
                         kZipSplitSignature, kZipCentralSignature, kZipEndSignature})
        if (signature == own) return true;
    return false;
}

}  // namespace

bool TForeignItems::Recognises(TStream& Source) {
    try {
        return !StartsWithOwnSignature(Source) && TForeignArchive::Recognises(Source);
    } catch (const EStreamError&) {
        return false;
    }
}

TForeignItems::TForeignItems(std::unique_ptr<TStream> Source, const std::string& ArchiveName)
    : m_source(std::move(Source)), m_reader(*m_source) {
    std::vector<TForeignEntry> entries;
    try {
        entries = m_reader.ReadEntries();
    } catch (const EForeignArchive& e) {
        throw EDZVException(TNativeError::ForeignUnreadable, ArchiveName, {e.what()});
    }
    MakeSlots(std::move(entries), ArchiveName);
}

TForeignItems::~TForeignItems() = default;

void TForeignItems::MakeSlots(std::vector<TForeignEntry> Entries, const std::string& ArchiveName) {
    std::map<std::string, size_t> byName;  // the latest item of each name, for the hard links after it
    for (size_t i = 0; i < Entries.size(); ++i) {
        TForeignEntry& entry = Entries[i];
        TSlot slot;
        slot.Entry = int64_t(i);
        slot.Type = entry.Type;
        slot.Permissions = entry.Permissions;
        slot.Modified = entry.Modified;
        const bool directory = entry.Type == TForeignEntryType::Directory;
        if (m_reader.SingleStream()) {
            slot.Name = SingleItemName(ArchiveName);
            // Without a time of its own, the compressed file's is the best one there is.
            std::time_t fileTime = 0;
            if (!slot.Modified && FileModificationTime(ArchiveName, fileTime)) slot.Modified = int64_t(fileTime);
        } else if (entry.Name.empty()) {
            slot.Name = "entry " + std::to_string(i + 1);
            slot.Refusal = "entry " + std::to_string(i + 1) + " has no name that can be read; it is not extracted";
        } else {
            slot.Name = ItemName(entry.Name, directory);
            if (slot.Name.empty()) continue;  // the archive's own top folder ("./")
        }
        const std::string shown = "\"" + VisibleName(slot.Name) + "\"";
        switch (entry.Type) {
            case TForeignEntryType::Directory: break;
            case TForeignEntryType::SymbolicLink:
                slot.LinkText = entry.LinkTarget;
                slot.Size = slot.LinkText.size();
                break;
            case TForeignEntryType::File:
                slot.DataEntry = slot.Entry;
                slot.Size = uint64_t(std::max<int64_t>(entry.Size, 0));
                break;
            case TForeignEntryType::HardLink: {
                // A hard link is made as a copy of a file of this archive, never as a link to what the disk
                // holds: a name outside the archive (/etc/passwd) is refused.
                slot.Type = TForeignEntryType::File;
                const auto found = byName.find(LinkKey(entry.LinkTarget));
                const std::string target = "\"" + VisibleName(entry.LinkTarget) + "\"";
                if (found == byName.end()) {
                    slot.Refusal = "Hard link " + shown + " -> " + target + " refused: no file of that name comes before it in the archive";
                    break;
                }
                TSlot& linked = m_slots[found->second];
                if (!linked.Refusal.empty()) {
                    slot.Refusal = "Hard link " + shown + " -> " + target + " refused: that entry is not extracted";
                } else if (linked.Type == TForeignEntryType::SymbolicLink) {
                    slot.Type = TForeignEntryType::SymbolicLink;
                    slot.LinkText = linked.LinkText;
                    slot.Size = slot.LinkText.size();
                } else if (linked.Type != TForeignEntryType::File) {
                    slot.Refusal = "Hard link " + shown + " -> " + target + " refused: it does not name a file";
                } else if (entry.Size > 0) {
                    // The data comes with the link (cpio puts it at the last name of a file): the names
                    // before it that carry none get it too.
                    slot.DataEntry = slot.Entry;
                    slot.Size = uint64_t(entry.Size);
                    if (linked.Size == 0) {
                        linked.DataEntry = slot.Entry;
                        linked.Size = slot.Size;
                    }
                } else {
                    slot.DataEntry = linked.DataEntry;
                    slot.Size = linked.Size;
                }
                break;
            }
            default:
                slot.Refusal = shown + " is " + SpecialKind(entry.Type) + ", which is not extracted";
                break;
        }
        byName[LinkKey(slot.Name)] = m_slots.size();
        m_slots.push_back(std::move(slot));
    }
    for (const TSlot& slot : m_slots) {
        m_lastDataEntry = std::max(m_lastDataEntry, slot.DataEntry);
        if (slot.DataEntry >= 0) ++m_dataUsers[slot.DataEntry];
    }
}

void TForeignItems::FillDirectory(TDZVDirArray& Directory) const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const TSlot& slot = m_slots[i];
        TDirItem item;
        item.FileName = slot.Name;
        const bool directory = slot.Type == TForeignEntryType::Directory;
        item.ExternalAttributes = ((PosixTypeOf(slot.Type) | slot.Permissions) << 16) | (directory ? kAttrDirectory : 0);
        SetStoredSizes(item, slot.Size, slot.Size, /*ForceZip64=*/false);
        item.Method = kZipMethodStored;
        // The item's time to the second in the extended timestamp, as a ZIP item of a Unix tool has it.
        const int64_t modified = slot.Modified.value_or(0);
        const uint32_t dos = DateTimeToDos(std::time_t(modified));
        item.LastModDate = uint16_t(dos >> 16);
        item.LastModTime = uint16_t(dos & 0xFFFF);
        if (slot.Modified) {
            TExtraField time{kExtendedTimestampID, 5, std::vector<uint8_t>(5)};
            time.Data[0] = 1;  // the modification time follows
            StoreLE32(time.Data.data() + 1, ExtendedTimestampValue(modified));
            item.ExtraFields.push_back(std::move(time));
        }
        // The item's slot, where an item of a ZIP archive keeps its local header's place.
        item.SetLocalHeaderOffset64(i);
        Directory.Add(std::move(item));
    }
}

const TForeignItems::TSlot* TForeignItems::SlotOf(const TDirItem& Item) const {
    const uint64_t slot = Item.LocalHeaderOffset64();
    return slot < m_slots.size() ? &m_slots[slot] : nullptr;
}

std::string TForeignItems::Refusal(const TDirItem& Item) const {
    const TSlot* slot = SlotOf(Item);
    return slot ? slot->Refusal : "\"" + VisibleName(Item.FileName) + "\" is not an entry of the archive";
}

TExtractResult TForeignItems::Decode(const TDirItem& Item, TStream& Output,
                                     const std::function<bool(double, double)>& Progress, uint64_t& Written) {
    Written = 0;
    const TSlot* slot = SlotOf(Item);
    if (!slot || !slot->Refusal.empty()) return TExtractResult::Damaged;
    const auto writeAll = [&](const void* bytes, size_t n) {
        if (Output.Write(bytes, n) != n) return TExtractResult::Damaged;
        Written = n;
        return TExtractResult::Done;
    };
    if (slot->Type == TForeignEntryType::SymbolicLink) return writeAll(slot->LinkText.data(), slot->LinkText.size());
    if (slot->DataEntry < 0) return TExtractResult::Done;
    if (const auto kept = m_kept.find(slot->DataEntry); kept != m_kept.end())
        return writeAll(kept->second.data(), kept->second.size());
    const bool keep = m_dataUsers[slot->DataEntry] > 1 && slot->Size <= kKeptBudget - m_keptBytes;
    std::vector<uint8_t> keeping;
    std::vector<uint8_t> buffer(kChunk);
    uint64_t& written = Written;
    try {
        m_reader.OpenEntry(slot->DataEntry);
        for (;;) {
            if (Progress && !Progress(double(written), double(slot->Size))) return TExtractResult::Cancelled;
            // One byte more than is left shows an entry that runs past its size: that is damage (or a bomb).
            const size_t want = size_t(std::min<uint64_t>(buffer.size(), slot->Size - written + 1));
            const size_t n = m_reader.ReadData(buffer.data(), want);
            if (n == 0) break;
            if (!WithinDeclaredSize(slot->Size, written, n)) return TExtractResult::Damaged;
            if (Output.Write(buffer.data(), n) != n) return TExtractResult::Damaged;
            if (keep) keeping.insert(keeping.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
            written += n;
        }
        if (written != slot->Size) return TExtractResult::Damaged;
        if (slot->DataEntry == m_lastDataEntry && !m_reader.EndsCleanly()) return TExtractResult::Damaged;
    } catch (const EForeignArchive&) {
        return TExtractResult::Damaged;
    }
    if (keep) {
        m_keptBytes += keeping.size();
        m_kept.emplace(slot->DataEntry, std::move(keeping));
    }
    return TExtractResult::Done;
}

}  // namespace sorvel
