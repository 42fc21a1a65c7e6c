/*
 * Gathers what is known about an open archive into one record, then turns that record into
 * labelled lines of text. ArchiveFacts reads the engine's comment, tag, algorithms and protection,
 * counts the directory's items while setting the password check entry apart, and works out
 * volumes, spanning and the stub size. ArchiveFactLines formats each fact, passing file names and
 * archive-supplied text through the caller's two text functions.
 */
#include "engine/ArchiveFacts.h"

#include <algorithm>
#include <cstdio>

#include "engine/DidoZovuvora.h"
#include "engine/OpeningRule.h"
#include "engine/PasswordCheck.h"
#include "engine/SplitVolumes.h"

namespace sorvel {

// A foreign kind reported by the engine wins; otherwise "zip" only when a manager exists and says
// the archive is not native, else "native".
std::string FlavourText(TDidoZovuvora& engine) {
    if (const std::string kind = engine.ForeignKind(); !kind.empty()) return kind;
    return engine.DirManager() && !engine.DirManager()->IsNativeArchive() ? "zip" : "native";
}

TArchiveFacts ArchiveFacts(TDidoZovuvora& engine, const std::string& archive) {
    TArchiveFacts s;
    s.Archive = archive;
    s.Flavour = FlavourText(engine);
    s.Comment = engine.ArchiveComment();
    s.Tag = ParseArchiveTag(s.Comment);
    s.Tagged = IsArchiveTag(s.Tag);
    s.Algorithms = UsedAlgorithms(engine);
    s.Protection = ArchiveProtection(engine);

    const TDZVDirManager& manager = *engine.DirManager();
    const TDZVDirArray& directory = manager.Directory();
    for (int32_t i = 0; i < directory.Count(); ++i) {
        const TDirItem& item = directory.ItemPtr(i);
        // The check entry is recorded but left out of every count and size.
        if (IsPasswordCheckEntry(item.FileName)) {
            s.HasCheckEntry = true;
            s.CheckEntryEncrypted = item.IsEncrypted();
            continue;
        }
        ++s.Items;
        // Directories count as items but not as files, so EncryptedItems is measured against Files
        // alone.
        if (item.IsDirectory()) {
            ++s.Directories;
        } else {
            ++s.Files;
            s.EncryptedItems += item.IsEncrypted();
        }
        s.Size += item.UncompressedSize64();
        s.Packed += item.CompressedSize64();
    }
    // The end record names the last disk, counted from zero, so a disk number of 2 gives 3
    // volumes.
    const int64_t lastDisk = manager.IsZip64() ? int64_t(manager.Zip64EndRecord().DiskNumber)
                                               : int64_t(manager.EndRecord().DiskNumber);
    s.Volumes = lastDisk + 1;
    switch (engine.SpanningMode()) {
        case smNone: s.Spanning = "none"; break;
        case smSplitting: s.Spanning = "split"; break;
        case smSpanning: s.Spanning = "spanned"; break;
    }
    s.Recovered = DirectoryRecovered(engine);
    const TSplitVolume volume = RecognizeSplitVolume(archive);
    if (volume.IsVolume) {
        s.VolumeNumber = volume.Number;
        s.SetName = volume.SetName;
        s.VolumeFiles = volume.Volumes;
        // A volume other than the last holds no end record: the set's tells how many there are.
        s.Volumes = volume.VolumeCount;
        if (s.Spanning == "none") s.Spanning = "split";
    }
    // The stub is what lies in front of the first local header of the first volume.
    s.StubSize = manager.StubOffset();
    // With no recorded stub offset, the smallest local header offset on volume 0 is used: items at
    // 4096 and 9000 give 4096; with none on volume 0 it stays 0.
    if (s.StubSize == 0 && directory.Count() > 0) {
        uint64_t first = UINT64_MAX;
        for (int32_t i = 0; i < directory.Count(); ++i)
            if (directory.ItemPtr(i).VolumeNumber() == 0)
                first = std::min(first, directory.ItemPtr(i).LocalHeaderOffset64());
        if (first != UINT64_MAX) s.StubSize = int64_t(first);
    }
    return s;
}

// Divides by 1024 while the value is at least 1024, stopping at TiB: 1536 gives "1.5 KiB", while
// 1023 is printed whole as "1023 bytes".
std::string SizeText(uint64_t bytes) {
    static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

// The packed size as a percentage of the original: 250 of 1000 gives "25.0 %"; a zero size gives
// "-" instead of dividing by zero.
std::string RatioText(uint64_t size, uint64_t packed) {
    if (size == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * double(packed) / double(size));
    return text;
}

std::vector<TFactLine> ArchiveFactLines(const TArchiveFacts& s, const TShownText& fileName, const TShownText& text) {
    std::vector<TFactLine> lines;
    lines.push_back({"Archive", fileName(s.Archive)});
    lines.push_back({"Flavour", s.Flavour});
    lines.push_back({"Tag", s.Tagged ? s.Tag.Product + " " + text(s.Tag.Version) + ", compression " +
                                           text(s.Tag.CompressionName) + ", encryption " + text(s.Tag.EncryptionName)
                                     : "none"});
    lines.push_back({"Password check",
                     !s.HasCheckEntry ? "none" : s.CheckEntryEncrypted ? "encrypted" : "not encrypted (any password)"});
    // With 3 of 5 files encrypted this reads "3 of 5 items are encrypted"; an encrypted check
    // entry alone still gives "none".
    lines.push_back({"Encryption", s.EncryptedItems == 0       ? "none: the items are not encrypted"
                                   : s.EncryptedItems == s.Files ? "all items are encrypted"
                                                                 : std::to_string(s.EncryptedItems) + " of " +
                                                                       std::to_string(s.Files) + " items are encrypted"});
    if (!s.Algorithms.Text().empty()) lines.push_back({"Algorithms", text(s.Algorithms.Text())});
    lines.push_back({"Protection", ArchiveProtectionText(s.Protection)});
    lines.push_back({"Items", std::to_string(s.Items) + " (" + std::to_string(s.Directories) + " director" +
                                  (s.Directories == 1 ? "y" : "ies") + ")"});
    lines.push_back({"Size", std::to_string(s.Size) + " bytes (" + SizeText(s.Size) + ")"});
    lines.push_back({"Packed", std::to_string(s.Packed) + " bytes (" + SizeText(s.Packed) + ")"});
    lines.push_back({"Ratio", RatioText(s.Size, s.Packed)});
    lines.push_back({"Volumes", std::to_string(s.Volumes) + (s.Spanning == "none" ? "" : " (" + s.Spanning + ")")});
    if (!s.SetName.empty() && s.SetName != s.Archive)
        lines.push_back({"This volume", std::to_string(s.VolumeNumber) + " of the split archive " + fileName(s.SetName) +
                                            (s.VolumeFiles.empty() ? " (which is missing)" : "")});
    // Only the first volume line carries the label, so the rest read as a continuation.
    for (size_t i = 0; i < s.VolumeFiles.size(); ++i)
        lines.push_back({i == 0 ? "Volume files" : "", fileName(s.VolumeFiles[i])});
    if (s.StubSize > 0) lines.push_back({"Self-extractor", std::to_string(s.StubSize) + " bytes in front"});
    lines.push_back({"Directory", s.Recovered ? "rebuilt by scanning the item headers: the archive is damaged or incomplete"
                                              : "intact"});
    // A comment that parsed as a tag is already shown on the Tag line.
    if (!s.Tagged && !s.Comment.empty()) lines.push_back({"Comment", text(s.Comment)});
    return lines;
}

}  // namespace sorvel
