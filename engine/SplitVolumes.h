// Telling a volume of a split archive from an archive of its own: by its name (base_003.kvx, base.F03,
// base.exe in front of base.DZV) and by the disk numbers of the end record of the set's last file.
#pragma once
#include <string>
#include <vector>

namespace sorvel {

struct TSplitVolume {
    bool IsVolume = false;  // the file is one volume of a split archive
    int Number = 0;         // 1-based; the last volume's number is VolumeCount
    int VolumeCount = 0;    // of the set; 0 when the set's last file is missing or names no volumes
    std::string SetName;    // the set's last file, which holds the directory: the name to open the set by
    // Every volume's file name in order, the last one (SetName) included; empty when VolumeCount is 0.
    std::vector<std::string> Volumes;
};

// Recognises FileName as a volume of a split archive. The last volume is known by its end record (a disk
// number above 0); another volume by a numbered name whose set's last file names at least that many
// volumes, or, when that file is missing, by a numbered name on a file without an end record of its own.
// Never raises: a file that cannot be read is no volume.
TSplitVolume RecognizeSplitVolume(const std::string& FileName);

// The volumes of Set (from RecognizeSplitVolume) that do not exist as files, in order.
std::vector<std::string> MissingVolumes(const TSplitVolume& Set);

}  // namespace sorvel
