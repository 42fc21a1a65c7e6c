#include "engine/SplitVolumes.h"

#include <cctype>
#include <exception>
#include <utility>

#include "engine/DidoZovuvora.h"
#include "format/DirManager.h"
#include "format/StreamReader.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr uint16_t kReadOnly = fm::OpenRead | fm::ShareDenyNone;
// What classic names (base.F02) leave of the set's extension: the ones this program writes.
const char* const kSetExtensions[] = {".kvx", ".zip", ".DZV", ".ZIP", ".exe"};

// The volumes the end record of File names (its disk number + 1, or the Zip64 locator's count); 0 when
// it has no end record or cannot be read.
int EndRecordVolumes(const std::string& file) {
    try {
        if (!FileExists(file)) return 0;
        TFileStream stream(file, kReadOnly);
        TDZVSingleVolumeHost host(&stream);
        TDZVDirManager manager(stream, host, false);
        TEndRecordSearch found = manager.FindEndRecord(kNativeEndSignature);
        if (!found.Found) found = manager.FindEndRecord(kZipEndSignature);
        if (!found.Found) return 0;
        if (found.Record.DiskNumber != 0xFFFF) return int(found.Record.DiskNumber) + 1;
        if (found.Position < int64_t(kZip64LocatorSize)) return 0;
        stream.SetPosition(found.Position - int64_t(kZip64LocatorSize));
        const TZip64Locator locator = ReadStreamRecord<TZip64Locator>(stream);
        return locator.Signature == kZip64LocatorSignature && locator.TotalDisks < 65536 ? int(locator.TotalDisks)
                                                                                        : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

struct TCandidate {
    std::string SetName;
    int Number = 0;
};

// The sets a file name may be a volume of, with its number in each.
std::vector<TCandidate> NameCandidates(const std::string& fileName) {
    std::vector<TCandidate> candidates;
    const std::string path = ExtractFilePath(fileName);
    const std::string ext = ExtractFileExt(fileName);
    const std::string file = ExtractFileName(fileName);
    const std::string base = file.substr(0, file.size() - ext.size());
    // base_003.kvx: the number before the extension.
    const size_t underscore = base.rfind('_');
    if (underscore != std::string::npos && base.size() - underscore - 1 >= 3 &&
        AllDigits(base.substr(underscore + 1))) {
        const std::string setBase = path + base.substr(0, underscore);
        const int number = std::stoi(base.substr(underscore + 1));
        candidates.push_back({setBase + ext, number});
        // A split self-extractor's later volumes keep ".exe"; its last one is ".DZV" or ".ZIP".
        candidates.push_back({setBase + ".DZV", number});
        candidates.push_back({setBase + ".ZIP", number});
    }
    // base.F03 / base.Z03 / base.z03: the number in the extension; the set's own extension is lost.
    if (ext.size() >= 4 && (ext[1] == 'F' || ext[1] == 'Z' || ext[1] == 'z') && AllDigits(ext.substr(2))) {
        const int number = std::stoi(ext.substr(2));
        for (const char* setExt : kSetExtensions) candidates.push_back({path + base + setExt, number});
    }
    // base.exe: the first volume of a split self-extractor.
    if (ext.size() == 4 && std::tolower(static_cast<unsigned char>(ext[1])) == 'e' &&
        std::tolower(static_cast<unsigned char>(ext[2])) == 'x' &&
        std::tolower(static_cast<unsigned char>(ext[3])) == 'e') {
        candidates.push_back({path + base + ".DZV", 1});
        candidates.push_back({path + base + ".ZIP", 1});
    }
    return candidates;
}

// The file names of a set of Count volumes whose last file is SetName, under whichever naming finds an
// earlier volume on disk (advanced naming when none is found).
std::vector<std::string> SetVolumes(const std::string& setName, int count) {
    TDidoZovuvora names;
    names.SetSpanningMode(smSplitting);
    std::vector<std::string> best;
    int bestFound = -1;
    for (bool advanced : {true, false}) {
        names.SpanningOptions().SetAdvancedNaming(advanced);
        // A self-extracting set is named after its first volume, base.exe.
        const std::string ext = ExtractFileExt(setName);
        std::string first = setName;
        if (ext == ".DZV" || ext == ".ZIP") first = setName.substr(0, setName.size() - ext.size()) + ".exe";
        std::vector<std::string> volumes;
        int found = 0;
        for (int i = 0; i + 1 < count; ++i) {
            volumes.push_back(names.BuildVolumeName(first, i));
            found += FileExists(volumes.back());
        }
        volumes.push_back(setName);
        if (found > bestFound) {
            best = std::move(volumes);
            bestFound = found;
        }
    }
    return best;
}

}  // namespace

TSplitVolume RecognizeSplitVolume(const std::string& FileName) {
    TSplitVolume result;
    const int own = EndRecordVolumes(FileName);
    if (own > 1) {
        result.IsVolume = true;
        result.Number = own;
        result.VolumeCount = own;
        result.SetName = FileName;
        result.Volumes = SetVolumes(FileName, own);
        return result;
    }
    if (own == 1) return result;  // an archive of its own, whatever its name
    for (const TCandidate& candidate : NameCandidates(FileName)) {
        if (candidate.Number < 1) continue;
        const int count = EndRecordVolumes(candidate.SetName);
        if (count <= candidate.Number) continue;
        result.IsVolume = true;
        result.Number = candidate.Number;
        result.VolumeCount = count;
        result.SetName = candidate.SetName;
        result.Volumes = SetVolumes(candidate.SetName, count);
        return result;
    }
    // The set's last file is missing: a numbered name without an end record is still taken for a volume,
    // so that it is not changed as if it were an archive of its own.
    const std::vector<TCandidate> candidates = NameCandidates(FileName);
    if (!candidates.empty() && candidates.front().Number >= 1 && FileExists(FileName)) {
        result.IsVolume = true;
        result.Number = candidates.front().Number;
        result.SetName = candidates.front().SetName;
    }
    return result;
}

std::vector<std::string> MissingVolumes(const TSplitVolume& Set) {
    std::vector<std::string> missing;
    for (const std::string& volume : Set.Volumes)
        if (!FileExists(volume)) missing.push_back(volume);
    return missing;
}

}  // namespace sorvel
