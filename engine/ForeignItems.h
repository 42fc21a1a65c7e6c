// The items of an archive of another kind (tar, cpio, 7z, ISO 9660, ar, RAR, a single compressed file), which
// are read and never changed: each entry becomes a directory item (name, size, mode, time, link) and its data
// is decoded from the entry when the item is read. Extraction treats these items like any other (the run's
// name safety, link rule, temporary files and overwrite modes); what no item of this kind may become is said
// by Refusal.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/ForeignArchive.h"
#include "engine/ItemIO.h"
#include "format/DirArray.h"
#include "format/DirItem.h"
#include "platform/Stream.h"

namespace sorvel {

class TForeignItems {
public:
    // Whether Source (at any position; it is read from its start) holds an archive of such a kind. Archives
    // that begin with a signature of this program's own or of ZIP never do.
    static bool Recognises(TStream& Source);

    // Reads the entries of Source, which the object keeps. ArchiveName: the engine's FileName (named in the
    // errors, and the single item of a compressed file is named after it). Raises
    // TNativeError::ForeignUnreadable with the reason when the archive cannot be read.
    TForeignItems(std::unique_ptr<TStream> Source, const std::string& ArchiveName);
    ~TForeignItems();
    TForeignItems(const TForeignItems&) = delete;
    TForeignItems& operator=(const TForeignItems&) = delete;

    // "tar.gz", "7z", "iso", "gz", ...
    const std::string& Kind() const { return m_reader.Kind(); }
    // Enters every entry as an item of Directory, in archive order.
    void FillDirectory(TDZVDirArray& Directory) const;
    // Why Item is not made on disk (a device, a FIFO, a hard link to a name outside the archive, a name that
    // cannot be read); "" when it is.
    std::string Refusal(const TDirItem& Item) const;
    // Item's data into Output: a link's text, or the bytes of the entry that holds the data (a hard link's
    // are its file's). More or fewer bytes than the item's size, or a stream that does not end as its
    // compression says, is damage. Progress(done, total) before each piece; false cancels. Written: the bytes
    // written to Output. One decode at a time: the archive is read through one reader.
    TExtractResult Decode(const TDirItem& Item, TStream& Output, const std::function<bool(double, double)>& Progress,
                          uint64_t& Written);

private:
    struct TSlot {
        int64_t Entry = 0;      // the entry's number in the archive
        int64_t DataEntry = -1; // the entry whose data the item gets; -1: none (a directory, a link's text)
        TForeignEntryType Type = TForeignEntryType::File;
        uint32_t Permissions = 0;
        std::optional<int64_t> Modified;
        uint64_t Size = 0;
        std::string Name;
        std::string LinkText;   // a symbolic link's text
        std::string Refusal;
    };
    void MakeSlots(std::vector<TForeignEntry> Entries, const std::string& ArchiveName);
    const TSlot* SlotOf(const TDirItem& Item) const;

    std::unique_ptr<TStream> m_source;
    TForeignArchive m_reader;
    std::vector<TSlot> m_slots;
    // The last entry with data: reading it reads on to the archive's end, where compressed streams keep
    // their check sums.
    int64_t m_lastDataEntry = -1;
    // The data of entries that several items get (hard links), kept once read up to a budget, so that each
    // link does not read the archive again from its start.
    std::map<int64_t, int> m_dataUsers;
    std::map<int64_t, std::vector<uint8_t>> m_kept;
    uint64_t m_keptBytes = 0;
};

}  // namespace sorvel
