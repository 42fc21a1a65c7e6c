// Multi-volume archives: volume names, the volume writer (making a volume the archive stream, writing
// across volumes, the final name of the last volume) and recognising an opened archive's mode.
// Spanning over removable disks is handled like splitting: the same volume names, side by side, no labels.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/VolumeWriter.h"

#include "engine/BaseArchiver.h"  // BuildVolumeName, DetectSpanningMode
#include "format/Errors.h"
#include "platform/DiskSpace.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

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
    if (m_file.SpanningMode == smNone) return Name;
    std::string path = ExtractFilePath(Name);
    std::string ext = ExtractFileExt(Name);
    std::string file = ExtractFileName(Name);
    std::string base = file.substr(0, file.size() - ext.size());
    bool hasSfx = (m_dirManager && m_dirManager->StubOffset() != 0) || !m_file.SFXStub.empty() || Lower(ext) == ".exe";
    bool native = IsNativeMethod(m_methodCode);
    // ZIP volumes get the names every ZIP tool expects: base.z01, base.z02, ..., base.zip (lower case, as
    // those tools look for them on systems where case matters).
    const bool zipNames = (m_dirManager && !m_dirManager->IsNativeArchive()) || Lower(ext) == ".zip";
    if (Index < 0) {
        // The last volume holds the end record; a split self-extractor keeps ".exe" for its first volume.
        if (hasSfx) return path + base + (native ? ".DZV" : ".ZIP");
        return Name;
    }
    if (Index == 0 && hasSfx) return path + base + ".exe";
    int n = Index + 1;
    if (m_file.SpanningOptions.AdvancedNaming()) return path + base + "_" + Numbered(n, 3) + ext;
    return path + base + (zipNames ? ".z" : native ? ".F" : ".Z") + Numbered(n, 2);
}

// The new volume is opened before the current one is let go, so that a refused or failed volume leaves
// the engine on the volume it had. Only the same file is closed first (its share lock would refuse the
// second opening).
bool TVolumeWriter::AskVolume(TVolumeQuestion Question, int32_t Number, std::string& Name) {
    return m_events.AskVolume && m_events.AskVolume(Question, Number, Name);
}

void TVolumeWriter::TakeVolume(const std::string& name, uint16_t mode) {
    if (name == m_currentFileName) m_stream.reset();
    if (mode == fm::Create) {
        // A new archive's file is written under a temporary name beside its own (never through a link planted
        // at that name); a name that is taken stops the creation here unless it is to be replaced.
        CheckNameFree(name);
        auto file = std::make_unique<TNewFile>(name);
        auto stream = std::make_unique<TFileStream>(file->Open(name, fm::CreateNew));
        const auto same = std::find_if(m_created.begin(), m_created.end(),
                                       [&](const TCreatedVolume& v) { return v.Name == name && v.File; });
        if (same != m_created.end()) m_created.erase(same);
        m_created.push_back({name, std::move(file)});
        m_stream = std::move(stream);
    } else {
        m_stream = std::make_unique<TFileStream>(name, mode);
    }
    m_currentFileName = name;
    if (m_events.StreamReplaced) m_events.StreamReplaced(*m_stream);
}

void TVolumeWriter::CheckNameFree(const std::string& name) const {
    if (!m_replaceExisting && FileFactsOf(name, false).Exists)
        throw EStreamError("Cannot create file \"" + name + "\". It exists already", EEXIST);
}

const std::string& TVolumeWriter::CurrentPath() const {
    for (const TCreatedVolume& v : m_created)
        if (v.Name == m_currentFileName) return v.Path();
    return m_currentFileName;
}

std::vector<const TVolumeWriter::TCreatedVolume*> TVolumeWriter::PendingNew() const {
    std::vector<const TCreatedVolume*> pending;
    for (const TCreatedVolume& v : m_created)
        if (v.File) pending.push_back(&v);
    return pending;
}

void TVolumeWriter::RemovePending(TCreatedVolume& volume) noexcept { volume.File.reset(); }

void TVolumeWriter::PublishNew() {
    if (PendingNew().empty()) return;
    try {
        // Every name is looked at before any file is put in place.
        for (const TCreatedVolume* v : PendingNew()) CheckNameFree(v->Name);
        // In the order they were written: the last volume, through which a set is found, comes last.
        for (TCreatedVolume& v : m_created) {
            if (!v.File) continue;
            if (const int err = v.File->Place(v.Name, m_replaceExisting); err != 0)
                throw EStreamError("Cannot create file \"" + v.Name + "\". " + std::strerror(err), err);
            v.File.reset();
        }
    } catch (...) {
        m_abandoned = true;
        throw;
    }
    m_abandoned = false;
}

void TVolumeWriter::Release() noexcept {
    m_stream.reset();
    // A new archive that was not put in place leaves nothing behind.
    for (TCreatedVolume& v : m_created) RemovePending(v);
    m_created.clear();
    m_abandoned = false;
}

void TVolumeWriter::OpenVolume(TDZVVolumeNumberInfo& Volume) {
    auto makeCurrent = [&] {
        m_current.SetVolumeNumber(Volume.VolumeNumber());
        m_current.SetKind(Volume.Kind());
        if (Volume.LastVolumeNumber() >= 0) m_current.SetLastVolumeNumber(Volume.LastVolumeNumber());
    };
    if (m_file.SpanningMode == smNone) {
        if (!m_stream) TakeVolume(m_file.FileName, m_file.OpenMode);
        makeCurrent();
        return;
    }

    bool cancel = false;
    std::string name;
    if (m_file.OpenMode == fm::Create) {
        int64_t limit = m_file.SpanningOptions.VolumeSizeLimit(Volume);
        if (limit == 0 || (Volume.IsFirst() && LaterVolumeLimit(m_file.SpanningOptions) == 0))
            throw EDZVPlainError(kZeroVolumeLimit);
        if (Volume.IsFirst()) {
            for (TCreatedVolume& v : m_created) RemovePending(v);
            m_created.clear();
        }
        for (;;) {
            try {
                name = m_file.FileName;
                cancel = !AskVolume(TVolumeQuestion::Blank, Volume.VolumeNumber(), name);
                if (cancel) break;
                int64_t free = FreeBytesFor(name);
                if (free > kMinVolumeFree && (limit <= 0 || free >= limit)) break;
                cancel = !AskVolume(TVolumeQuestion::DiskFull, Volume.VolumeNumber(), name);
                if (cancel) break;
            } catch (...) {
                cancel = true;
                break;
            }
        }
        if (!cancel) {
            TakeVolume(name, fm::Create);
            makeCurrent();
        }
    } else {
        if (Volume.Same(m_current) && m_stream) return;
        for (;;) {
            name = m_file.FileName;
            if (Volume.IsFirst())
                cancel = !AskVolume(TVolumeQuestion::First, Volume.VolumeNumber(), name);
            else if (Volume.IsLast())
                cancel = !AskVolume(TVolumeQuestion::Last, Volume.VolumeNumber(), name);
            else
                cancel = !AskVolume(TVolumeQuestion::Middle, Volume.VolumeNumber(), name);
            if (cancel) break;
            if (FileExists(name)) {
                if (name != m_currentFileName || !m_stream) TakeVolume(name, m_file.OpenMode);
                makeCurrent();
                break;
            }
        }
    }
    if (cancel) throw EDZVException(TNativeError::VolumeRefused, m_file.FileName);
}

size_t TVolumeWriter::WriteSpanned(const void* Buffer, size_t Count, int64_t KeepTogether,
                                   TDZVVolumeNumberInfo& Volume, TStream*& Stream) {
    // A stream other than the engine's own (a caller's) is never split into volumes.
    if (m_file.SpanningMode == smNone || Stream != m_stream.get())
        return Count == 0 ? 0 : Stream->Write(Buffer, Count);
    const uint8_t* p = static_cast<const uint8_t*>(Buffer);
    size_t written = 0;
    while (written < Count) {
        int64_t limit = m_file.SpanningOptions.VolumeSizeLimit(Volume);
        if (limit == 0) throw EDZVPlainError(kZeroVolumeLimit);
        int64_t free = FreeBytesFor(m_currentFileName);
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
                if (m_file.SpanningMode == smSpanning) {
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
            Stream = m_stream.get();
        }
    }
    return written;
}

void TVolumeWriter::WriteOrFail(const void* Buffer, size_t Count, int64_t KeepTogether, TDZVVolumeNumberInfo& Volume,
                                TStream*& Stream) {
    if (WriteSpanned(Buffer, Count, KeepTogether, Volume, Stream) < Count)
        throw EDZVException(TNativeError::ShortWrite, m_file.FileName);
}

void TVolumeWriter::CopyToVolumes(TStream& Source, int64_t Count, int64_t KeepTogether) {
    if (Count < 0) Count = std::max<int64_t>(Source.Size() - Source.Position(), 0);
    std::vector<uint8_t> piece(size_t(std::min(Count, kCopyPiece)));
    TStream* stream = m_stream.get();
    while (Count > 0) {
        size_t n = size_t(std::min(Count, kCopyPiece));
        Source.ReadBuffer(piece.data(), n);
        WriteOrFail(piece.data(), n, KeepTogether, m_current, stream);
        Count -= int64_t(n);
    }
}

void TVolumeWriter::FinishVolumes() {
    if (m_file.SpanningMode == smNone) return;
    std::string finalName = m_events.LastVolumeName ? m_events.LastVolumeName() : m_file.FileName;
    // A volume already named FileName (a one-volume self-extractor) keeps its name.
    if (m_currentFileName == m_file.FileName) finalName = m_file.FileName;
    const auto pending = std::find_if(m_created.begin(), m_created.end(), [&](const TCreatedVolume& v) {
        return v.Name == m_currentFileName && v.File;
    });
    if (pending != m_created.end()) {
        // Not in place yet: it only changes the name it will get.
        if (finalName != pending->Name) CheckNameFree(finalName);
        pending->Name = finalName;
        m_currentFileName = finalName;
        m_stream.reset();
        m_stream = std::make_unique<TFileStream>(pending->File->Open(finalName, kFinishedVolumeMode));
        if (m_events.StreamReplaced) m_events.StreamReplaced(*m_stream);
        m_file.OpenMode = kFinishedVolumeMode;
        return;
    }
    m_stream.reset();
    bool renamed = m_currentFileName == finalName;
    if (!renamed) {
        DeleteFile(finalName);
        renamed = RenameFile(m_currentFileName, finalName);
    }
    if (renamed) {
        for (TCreatedVolume& v : m_created)
            if (v.Name == m_currentFileName) v.Name = finalName;
        m_currentFileName = finalName;
    }
    m_stream = std::make_unique<TFileStream>(m_currentFileName, kFinishedVolumeMode);
    if (m_events.StreamReplaced) m_events.StreamReplaced(*m_stream);
    if (!renamed) throw EDZVException(TNativeError::ShortWrite, m_file.FileName);
    // The archive is complete: later volume requests look for existing volumes instead of making new ones.
    m_file.OpenMode = kFinishedVolumeMode;
}

void TVolumeWriter::ReturnToFirstVolume() {
    if (m_file.SpanningMode == smNone || m_created.empty()) return;
    m_stream.reset();
    for (size_t i = 1; i < m_created.size(); ++i) {
        if (!m_created[i].File)
            DeleteFile(m_created[i].Name);
        else
            RemovePending(m_created[i]);
    }
    m_created.resize(1);
    constexpr uint16_t kFirstVolumeMode = fm::OpenReadWrite | fm::ShareDenyWrite;
    const TCreatedVolume& first = m_created[0];
    m_stream = first.File ? std::make_unique<TFileStream>(first.File->Open(first.Name, kFirstVolumeMode))
                          : std::make_unique<TFileStream>(first.Name, kFirstVolumeMode);
    m_currentFileName = m_created[0].Name;
    m_current.SetFirst(true);
    if (m_events.StreamReplaced) m_events.StreamReplaced(*m_stream);
}

void TBaseArchiver::DetectSpanningMode() {
    const TEndRecord& end = m_dirManager->EndRecord();
    if (end.Signature == 0) {
        // Without an end record only an archive on a removable disk can be a spanned one; this platform
        // treats no disk as removable.
        m_file.SpanningMode = smNone;
        return;
    }
    if (end.DiskNumber == 0) {
        m_file.SpanningMode = smNone;
        return;
    }
    m_file.SpanningMode = smSplitting;
    int previous = int(end.DiskNumber) - 1;
    if (FileExists(BuildVolumeName(m_file.FileName, previous))) return;
    m_file.SpanningOptions.SetAdvancedNaming(!m_file.SpanningOptions.AdvancedNaming());
    if (FileExists(BuildVolumeName(m_file.FileName, previous))) return;
    m_file.SpanningOptions.SetAdvancedNaming(!m_file.SpanningOptions.AdvancedNaming());
    m_file.SpanningMode = smSpanning;
}

}  // namespace sorvel
