// The facts of an open archive as a whole, for people: what kind it is, its tag, how it is protected and
// compressed, its counts and sizes, its volumes and whether its directory had to be rebuilt. One home for
// the command-line tool's `info` and the window's Archive Properties.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ArchiveTag.h"
#include "engine/UsedAlgorithms.h"

namespace sorvel {

class TDidoZovuvora;

struct TArchiveFacts {
    std::string Archive;
    std::string Flavour;  // "native", "zip", or the kind of another program's archive ("tar", "7z")
    std::string Comment;
    bool Tagged = false;  // the comment is a SORVEL tag
    TArchiveTag Tag;
    bool HasCheckEntry = false;
    bool CheckEntryEncrypted = false;
    int64_t Items = 0;        // without the check entry
    int64_t Directories = 0;  // of Items
    uint64_t Size = 0;
    uint64_t Packed = 0;
    int64_t Volumes = 1;
    // When the file is a volume of a split archive: its number, the set's last file and every volume.
    int VolumeNumber = 0;
    std::string SetName;
    std::vector<std::string> VolumeFiles;
    std::string Spanning;     // "none", "split", "spanned"
    int64_t StubSize = 0;     // bytes in front of the archive (a self-extractor)
    bool Recovered = false;   // the directory was rebuilt by scanning the item headers
    int64_t EncryptedItems = 0;  // of Items, directories left out
    int64_t Files = 0;           // Items that are not directories
    TUsedAlgorithms Algorithms;  // what the items really use
    std::string Protection;      // ArchiveProtection: "protected", "encrypted" or "none"
};

// "native", "zip", or the kind of another program's archive.
std::string FlavourText(TDidoZovuvora& engine);
// The facts of the engine's open archive, which is the file archive names (a volume of a split set or
// the set's last file).
TArchiveFacts ArchiveFacts(TDidoZovuvora& engine, const std::string& archive);

// "12345 bytes", "1.5 MiB".
std::string SizeText(uint64_t bytes);
// The packed size as a share of the size, "37.5 %"; "-" for an archive without data.
std::string RatioText(uint64_t size, uint64_t packed);

// The facts as labelled lines, in the order people read them ("Archive", "Flavour", "Tag", ...); a line
// with an empty label goes on the one above. Names from outside (the file names, the tag's and comment's
// texts) pass through the caller's way of showing them safely.
struct TFactLine {
    std::string Label;
    std::string Value;
};
using TShownText = std::function<std::string(const std::string&)>;
std::vector<TFactLine> ArchiveFactLines(const TArchiveFacts& facts, const TShownText& fileName, const TShownText& text);

}  // namespace sorvel
