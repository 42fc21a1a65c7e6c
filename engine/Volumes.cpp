// Multi-volume archives: volume names, making a volume the archive stream, writing and reading across
// volumes, recognising an opened archive's mode and the final name of the last volume.
// Spanning over removable disks is handled like splitting: the same volume names, side by side, no labels.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "engine/BaseArchiver.h"
#include "format/Errors.h"
#include "platform/DiskSpace.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr int64_t kCopyPiece = 1000000;
// A new volume needs more free space than this before it is created.
constexpr int64_t kMinVolumeFree = 65536;
// Read and write, others may read and write: how the last volume is reopened after it was renamed.
constexpr uint16_t kFinishedVolumeMode = fm::OpenReadWrite | fm::ShareDenyNone;

const char* const kZeroVolumeLimit =
    "Volume size limit is 0. Set CustomVolumeSize or choose another VolumeSize";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Numbered(int n, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", digits, n);
    return buf;
}

bool IsNativeMethod(uint16_t code) { return code >= kMethodPPM && code <= kMethodStored; }

// The free bytes of the file system that holds path (a file that may not exist yet); unknown counts as
// unlimited, so that a file system that cannot be examined never stops a write.
int64_t FreeBytesFor(const std::string& path) {
    std::string dir = ExtractFilePath(path);
    int64_t free = DiskFree(dir.empty() ? std::string(".") : dir);
    return free < 0 ? std::numeric_limits<int64_t>::max() : free;
}

// The limit of the volumes after the first. A limit of 0 would make every volume refuse every byte, one
// new volume after another, so it is refused before the first volume is made.
int64_t LaterVolumeLimit(const TDZVSpanningOptions& options) {
    TDZVVolumeNumberInfo second;
    second.SetNumber(1);
    return options.VolumeSizeLimit(second);
}

}  // namespace

std::string TBaseArchiver::BuildVolumeName(const std::string& Name, int Index) const {
    if (m_spanningMode == smNone) return Name;
    std::string path = ExtractFilePath(Name);
    std::string ext = ExtractFileExt(Name);
    std::string file = ExtractFileName(Name);
    std::string base = file.substr(0, file.size() - ext.size());
    bool hasSfx = (m_dirManager && m_dirManager->StubOffset() != 0) || !m_sfxStub.empty() || Lower(ext) == ".exe";
    bool native = IsNativeMethod(m_methodCode);
    if (Index < 0) {
        // The last volume holds the end record; a split self-extractor keeps ".exe" for its first volume.
        if (hasSfx) return path + base + (native ? ".DZV" : ".ZIP");
        return Name;
    }
    if (Index == 0 && hasSfx) return path + base + ".exe";
    int n = Index + 1;
    if (m_spanningOptions.AdvancedNaming()) return path + base + "_" + Numbered(n, 3) + ext;
    return path + base + (native ? ".F" : ".Z") + Numbered(n, 2);
}

void TBaseArchiver::OpenVolume(TDZVVolumeNumberInfo& Volume) {
    auto makeCurrent = [&] {
        m_currentVolume.SetVolumeNumber(Volume.VolumeNumber());
        m_currentVolume.SetKind(Volume.Kind());
        if (Volume.LastVolumeNumber() >= 0) m_currentVolume.SetLastVolumeNumber(Volume.LastVolumeNumber());
    };
    // The new volume is opened before the current one is let go, so that a refused or failed volume
    // leaves the engine on the volume it had. Only the same file is closed first (its share lock would
    // refuse the second opening).
    auto takeVolume = [&](const std::string& name, uint16_t mode) {
        if (name == m_currentVolumeFileName) m_archiveStream.reset();
        m_archiveStream = std::make_unique<TFileStream>(name, mode);
        m_currentVolumeFileName = name;
        if (m_dirManager) m_dirManager->RebindStream(*m_archiveStream);
    };

    if (m_spanningMode == smNone) {
        if (!m_archiveStream) takeVolume(m_fileName, m_openMode);
        makeCurrent();
        return;
    }

    bool cancel = false;
    std::string name;
    if (m_openMode == fm::Create) {
        int64_t limit = m_spanningOptions.VolumeSizeLimit(Volume);
        if (limit == 0 || (Volume.IsFirst() && LaterVolumeLimit(m_spanningOptions) == 0))
            throw EDZVPlainError(kZeroVolumeLimit);
        if (Volume.IsFirst()) m_createdVolumes.clear();
        for (;;) {
            try {
                name = m_fileName;
                DoRequestBlankVolume(Volume.VolumeNumber(), name, cancel);
                if (cancel) break;
                int64_t free = FreeBytesFor(name);
                if (free > kMinVolumeFree && (limit <= 0 || free >= limit)) break;
                DoDiskFull(Volume.VolumeNumber(), name, cancel);
                if (cancel) break;
            } catch (...) {
                cancel = true;
                break;
            }
        }
        if (!cancel) {
            takeVolume(name, fm::Create);
            if (std::find(m_createdVolumes.begin(), m_createdVolumes.end(), name) == m_createdVolumes.end())
                m_createdVolumes.push_back(name);
            makeCurrent();
        }
    } else {
        if (Volume.Same(m_currentVolume) && m_archiveStream) return;
        for (;;) {
            name = m_fileName;
            if (Volume.IsFirst())
                DoRequestFirstVolume(name, cancel);
            else if (Volume.IsLast())
                DoRequestLastVolume(name, cancel);
            else
                DoRequestMiddleVolume(Volume.VolumeNumber(), name, cancel);
            if (cancel) break;
            if (FileExists(name)) {
                if (name != m_currentVolumeFileName || !m_archiveStream) takeVolume(name, m_openMode);
                makeCurrent();
                break;
            }
        }
    }
    if (cancel) throw EDZVException(TNativeError::VolumeRefused, m_fileName);
}

size_t TBaseArchiver::WriteSpanned(const void* Buffer, size_t Count, int64_t KeepTogether,
                                   TDZVVolumeNumberInfo& Volume, TStream*& Stream) {
    // A stream other than the engine's own (a caller's) is never split into volumes.
    if (m_spanningMode == smNone || Stream != m_archiveStream.get())
        return Count == 0 ? 0 : Stream->Write(Buffer, Count);
    const uint8_t* p = static_cast<const uint8_t*>(Buffer);
    size_t written = 0;
    while (written < Count) {
        int64_t limit = m_spanningOptions.VolumeSizeLimit(Volume);
        if (limit == 0) throw EDZVPlainError(kZeroVolumeLimit);
        int64_t free = FreeBytesFor(m_currentVolumeFileName);
        int64_t size = Stream->Size();
        int64_t room = limit == -1 ? free : std::min(limit - size, free);
        if (room < 0) break;
        int64_t remaining = int64_t(Count - written);
        // A record that cannot fit even into an empty volume is split rather than chasing volume after
        // volume for it.
        bool fits = KeepTogether == -1 || room >= KeepTogether + remaining || size == 0;
        if (fits) {
            size_t n = size_t(std::min(room, remaining));
            if (n > 0) {
                size_t done = Stream->Write(p + written, n);
                written += done;
                if (m_spanningMode == smSpanning) {
                    try {
                        Stream->Flush();
                    } catch (...) {
                        // best effort: the data are written, only not yet on the disk
                    }
                }
                if (done < n) break;
            }
        }
        if (written < Count) {
            Volume.SetNumber(Volume.VolumeNumber() + 1);
            OpenVolume(Volume);
            Stream = m_archiveStream.get();
        }
    }
    return written;
}

void TBaseArchiver::WriteOrFail(const void* Buffer, size_t Count, int64_t KeepTogether, TDZVVolumeNumberInfo& Volume,
                                TStream*& Stream) {
    if (WriteSpanned(Buffer, Count, KeepTogether, Volume, Stream) < Count)
        throw EDZVException(TNativeError::ShortWrite, m_fileName);
}

void TBaseArchiver::CopyToVolumes(TStream& Source, int64_t Count, int64_t KeepTogether) {
    if (Count < 0) Count = std::max<int64_t>(Source.Size() - Source.Position(), 0);
    std::vector<uint8_t> piece(size_t(std::min(Count, kCopyPiece)));
    TStream* stream = m_archiveStream.get();
    while (Count > 0) {
        size_t n = size_t(std::min(Count, kCopyPiece));
        Source.ReadBuffer(piece.data(), n);
        WriteOrFail(piece.data(), n, KeepTogether, m_currentVolume, stream);
        Count -= int64_t(n);
    }
}

void TBaseArchiver::FinishVolumes() {
    if (m_spanningMode == smNone) return;
    std::string finalName = BuildVolumeName(m_fileName, -1);
    // A volume already named FileName (a one-volume self-extractor) keeps its name.
    if (m_currentVolumeFileName == m_fileName) finalName = m_fileName;
    m_archiveStream.reset();
    bool renamed = m_currentVolumeFileName == finalName;
    if (!renamed) {
        DeleteFile(finalName);
        renamed = RenameFile(m_currentVolumeFileName, finalName);
    }
    if (renamed) {
        std::replace(m_createdVolumes.begin(), m_createdVolumes.end(), m_currentVolumeFileName, finalName);
        m_currentVolumeFileName = finalName;
    }
    m_archiveStream = std::make_unique<TFileStream>(m_currentVolumeFileName, kFinishedVolumeMode);
    if (m_dirManager) m_dirManager->RebindStream(*m_archiveStream);
    if (!renamed) throw EDZVException(TNativeError::ShortWrite, m_fileName);
    // The archive is complete: later volume requests look for existing volumes instead of making new ones.
    m_openMode = kFinishedVolumeMode;
}

void TBaseArchiver::ReturnToFirstVolume() {
    if (m_spanningMode == smNone || m_createdVolumes.empty()) return;
    m_archiveStream.reset();
    for (size_t i = 1; i < m_createdVolumes.size(); ++i) DeleteFile(m_createdVolumes[i]);
    m_createdVolumes.resize(1);
    m_archiveStream = std::make_unique<TFileStream>(m_createdVolumes[0], fm::OpenReadWrite | fm::ShareDenyWrite);
    m_currentVolumeFileName = m_createdVolumes[0];
    m_currentVolume.SetFirst(true);
    if (m_dirManager) m_dirManager->RebindStream(*m_archiveStream);
}

void TBaseArchiver::DetectSpanningMode() {
    const TEndRecord& end = m_dirManager->EndRecord();
    if (end.Signature == 0) {
        // Without an end record only an archive on a removable disk can be a spanned one; this platform
        // treats no disk as removable.
        m_spanningMode = smNone;
        return;
    }
    if (end.DiskNumber == 0) {
        m_spanningMode = smNone;
        return;
    }
    m_spanningMode = smSplitting;
    int previous = int(end.DiskNumber) - 1;
    if (FileExists(BuildVolumeName(m_fileName, previous))) return;
    m_spanningOptions.SetAdvancedNaming(!m_spanningOptions.AdvancedNaming());
    if (FileExists(BuildVolumeName(m_fileName, previous))) return;
    m_spanningOptions.SetAdvancedNaming(!m_spanningOptions.AdvancedNaming());
    m_spanningMode = smSpanning;
}

}  // namespace sorvel
