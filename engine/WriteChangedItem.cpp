// Writing one new or replaced item during a commit: local header, stored name, item data, then the
// local header again with the final CRC and sizes; and the prefetch that codes small files ahead.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/BaseArchiver.h"
#include "engine/CommitWriter.h"
#include "engine/ItemIO.h"
#include "engine/ItemKind.h"
#include "engine/ItemPrefetch.h"
#include "engine/VolumeWriter.h"
#include "format/Errors.h"
#include "format/ItemText.h"
#include "format/LocalHeader.h"
#include "format/Zip64ExtraFields.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/SourceFile.h"

namespace sorvel {

namespace {
constexpr uint16_t kTempFileMode = fm::OpenReadWrite | fm::ShareExclusive | fm::NoFollow;  // made private by MakeTempFileName

uint16_t ShareModeBits(TDZVFileShareMode mode) {
    static constexpr uint16_t kBits[] = {fm::ShareCompat, fm::ShareExclusive, fm::ShareDenyWrite,
                                         fm::ShareDenyRead, fm::ShareDenyNone};
    // A source read that denies nothing is not announced (see fm::Unannounced): many small files add faster.
    return mode < smShareDenyNone ? kBits[mode] : uint16_t(fm::ShareDenyNone | fm::Unannounced);
}

void WriteRecord(TStream& out, const TLocalHeader& header) {
    std::vector<uint8_t> bytes = RecordBytes(header);
    out.WriteBuffer(bytes.data(), bytes.size());
}

// A temporary file that is removed when it goes out of scope.
struct TScopedTempFile {
    std::string Name;
    std::unique_ptr<TFileStream> Stream;
    ~TScopedTempFile() {
        Stream.reset();
        if (!Name.empty()) {
            try {
                DeleteFile(Name);
            } catch (...) {
            }
        }
    }
};

}  // namespace

TCommitOutcome TCommitWriter::WriteChangedItem(int32_t Index) {
    m_host.CommitMethodCode();
    TDirItem& w = m_parts.Directory.Directory().ItemPtr(Index);
    const TWritableItemKind& kind = NewItemKind(m_parts.Directory);
    const auto op = TDZVProcessOperation(w.Operation);
    const std::string progressName = op == poAdd ? w.Work().SourceFileName : w.FileName;
    if (!m_host.CommitFile(progressName, 0, op, ppStart)) return TCommitOutcome::Cancelled;

    // The item's file may be out with a worker: taken back (and closed there) before it is opened here.
    std::optional<TPreparedItem> prepared;
    if (m_prefetch && !w.Work().SourceStream && !w.IsDirectory())
        prepared = m_prefetch->Take(w.Work().SourceFileName, kind, kind.AheadCoding(w, m_host.CommitItemSettings()));

    TStream& archive = Archive();
    const int64_t itemStart = archive.Position();
    std::string sourceProblem;  // set when the failure lies with the file to be added
    try {
        // The source of the item's bytes: its memory stream, nothing for a directory, else the file.
        std::shared_ptr<TStream> source;
        std::unique_ptr<TFileStream> file;
        if (w.Work().SourceStream) {
            source = w.Work().SourceStream;
        } else if (!w.IsDirectory()) {
            try {
                file = OpenSourceFile(w.Work().SourceFileName,
                                      uint16_t(fm::OpenRead | ShareModeBits(m_parts.Options.ShareMode())),
                                      w.Work().SourceSeen);
            } catch (const EStreamError& error) {
                // Said with the system's reason ("Permission denied"); the item is left out, the rest goes on.
                // A file found by the search and gone now changed under us, like one that shrank; one replaced
                // by something else (a link, a FIFO) is not read at all.
                const std::string& source = w.Work().SourceFileName;
                if (error.OsError() == ESTALE)
                    sourceProblem = "File \"" + source + "\" was replaced after it was found: it is now " + error.what();
                else
                    sourceProblem = (error.OsError() == ENOENT ? "File \"" + source + "\" changed while being read"
                                                               : "Cannot open file \"" + source + "\"") +
                                    (error.OsError() ? std::string(": ") + std::strerror(error.OsError()) : std::string());
                throw EDZVException(TNativeError::ItemLeftOut, m_parts.File.FileName, {w.Work().SourceFileName});
            }
        }
        TStream* src = source ? source.get() : file.get();
        const uint64_t sourceSize = src ? uint64_t(src->Size()) : 0;
        const TDZVZip64Mode zip64Mode = m_host.CommitItemSettings().Zip64Mode;
        const bool always = zip64Mode == zmAlways;

        w.HasZip64 = false;
        w.SetLocalHeaderOffset64(uint64_t(itemStart), always);

        TLocalHeader local;
        local.Signature = m_parts.Directory.LocalSignature();
        local.VersionNeeded = kind.VersionNeeded(w.HasZip64 || sourceSize >= kZip64Marker32);
        // The kind's own extra fields follow the Zip64 field in the local header.
        const std::vector<uint8_t> kindExtra = kind.PrepareFields(w, src != nullptr, local);
        local.Method = w.Method;
        local.LastModTime = w.LastModTime;
        local.LastModDate = w.LastModDate;
        local.Crc32 = kind.NoDataCrc();
        local.CompressedSize = 0;
        if (src && (sourceSize >= kZip64Marker32 || always)) {
            local.UncompressedSize = kZip64Marker32;
            w.HasZip64 = true;
        } else {
            local.UncompressedSize = src ? uint32_t(sourceSize) : 0;
        }
        if (w.HasZip64 && zip64Mode == zmDisabled)
            throw EDZVException(TNativeError::OffsetNeedsZip64, m_parts.File.FileName, {w.Work().SourceFileName});

        const TEncodedName name = kind.EncodeName(w, local, {m_parts.Options.OEMFileNames(), m_parts.File.FileName});
        if (name.Bytes.size() > 0xFFFF) throw std::length_error("stored name longer than 65535 bytes");
        w.Flags = local.Flags;
        local.FileNameLength = uint16_t(name.Bytes.size());
        w.FileNameLength = local.FileNameLength;
        local.ExtraFieldLength =
            uint16_t((local.UncompressedSize == kZip64Marker32 ? kLocalZip64ExtraSize : 0) + kindExtra.size());

        // Multi-volume archives get the item in a temporary file first and copy it into the volumes. An item
        // of at most one block is put together in memory and goes to the archive in one write.
        TScopedTempFile staged;
        TMemoryStream assembled;
        TStream* dest = &archive;
        if (m_parts.File.SpanningMode != smNone) {
            staged.Name = m_host.CommitTempFileName();
            staged.Stream = std::make_unique<TFileStream>(staged.Name, kTempFileMode);
            dest = staged.Stream.get();
        } else if (sourceSize <= CompressionBlockSize(w.ItemCompressionMode)) {
            dest = &assembled;
        }
        const int64_t headerAt = dest->Position();
        WriteRecord(*dest, local);
        dest->WriteBuffer(name.Bytes.data(), name.Bytes.size());
        const bool localZip64 = local.UncompressedSize == kZip64Marker32;
        if (localZip64) {
            const uint8_t zeros[kLocalZip64ExtraSize] = {};
            dest->WriteBuffer(zeros, sizeof zeros);
        }
        if (!kindExtra.empty()) dest->WriteBuffer(kindExtra.data(), kindExtra.size());
        const int64_t pieceLength = dest->Position() - headerAt;

        if (src) {
            try {
                if (!m_parts.Writer.Write(kind, *src, *dest, w, m_host.CommitItemSettings(),
                                          prepared ? &*prepared : nullptr))
                    return TCommitOutcome::Cancelled;
            } catch (const EDZVException& failure) {
                // A file that shrank or vanished under the reader is the file's fault, not the archive's.
                if (file && failure.Is(TNativeError::IncompleteSource))
                    sourceProblem = "File \"" + w.Work().SourceFileName + "\" changed while being read";
                throw;
            }
            local.Crc32 = w.Crc32;
            // Beside a Zip64 field both sizes live in it, and both 32-bit fields hold the marker.
            local.CompressedSize =
                (localZip64 || w.CompressedSize == kZip64Marker32 || always) ? kZip64Marker32 : w.CompressedSize;
            dest->SetPosition(headerAt);
            WriteRecord(*dest, local);
            dest->Seek(int64_t(name.Bytes.size()), TSeekOrigin::soCurrent);
            if (localZip64) {
                TLocalZip64Extra extra;
                extra.UncompressedSize = sourceSize;
                extra.CompressedSize = w.CompressedSize64();
                std::vector<uint8_t> bytes = RecordBytes(extra);
                dest->WriteBuffer(bytes.data(), bytes.size());
            }
        } else {
            w.Crc32 = kind.NoDataCrc();
            w.CompressedSize = 0;
            w.UncompressedSize = 0;
        }
        dest->Seek(0, TSeekOrigin::soEnd);
        if (dest == &assembled) archive.WriteBuffer(assembled.Data().data(), assembled.Data().size());

        if (staged.Stream) {
            staged.Stream->SetPosition(0);
            m_parts.Volumes.CopyToVolumes(*staged.Stream, pieceLength, 0);
            w.DiskNumberStart = uint16_t(m_parts.Volumes.Current().VolumeNumber());
            // The copy may have moved on to a new volume: the archive stream is asked afresh.
            w.SetLocalHeaderOffset64(uint64_t(m_parts.Volumes.Stream()->Position() - pieceLength), always);
            m_parts.Volumes.CopyToVolumes(*staged.Stream, staged.Stream->Size() - pieceLength, -1);
        }

        if (w.Work().OwnsSourceStream) {
            w.Work().SourceStream.reset();
            w.Work().OwnsSourceStream = false;
        }
        return m_host.CommitFile(progressName, 100, op, ppEnd) ? TCommitOutcome::Written : TCommitOutcome::Cancelled;
    } catch (const EDZVException& failure) {
        // What was written of the failed item is cut off again, so the next item follows the last good one.
        if (m_parts.Volumes.Stream() && m_parts.File.SpanningMode == smNone) {
            archive.SetSize(itemStart);
            archive.SetPosition(itemStart);
        }
        if (!m_parts.Volumes.Stream()) return TCommitOutcome::Abort;
        const std::string failName = op == poUpdate ? w.FileName : w.Work().SourceFileName;
        TDZVAction action;
        if (!sourceProblem.empty())
            action = m_host.CommitFailure(failName, op, int(TNativeError::ItemLeftOut),
                                   EDZVException::ErrorCodeFor(int(TNativeError::ItemLeftOut)), sourceProblem);
        else
            action = m_host.CommitFailure(failName, op, failure.NativeError(), failure.ErrorCode(), failure.PlainMessage());
        if (action == fxaRetry) return TCommitOutcome::Retry;
        return action == fxaAbort ? TCommitOutcome::Abort : TCommitOutcome::Failed;
    }
}

void TCommitWriter::PrefetchFrom(int32_t Index) {
    if (!m_prefetch) return;
    const TWritableItemKind& kind = NewItemKind(m_parts.Directory);
    const TDZVDirArray& work = m_parts.Directory.Directory();
    const uint16_t shareBits = ShareModeBits(m_parts.Options.ShareMode());
    const TItemDataSettings settings = m_host.CommitItemSettings();
    // Every item is looked at once: the scan goes on where the last one stopped.
    int32_t j = std::max(Index, m_prefetchNext);
    for (; j < work.Count() && m_prefetch->HasRoom(); ++j) {
        const TDirItem& item = work.ItemPtr(j);
        if (!item.IsNew || item.Work().SourceStream || item.IsDirectory() || item.Work().SourceFileName.empty() ||
            item.Work().SourceFileName == m_parts.File.FileName)
            continue;
        const TItemCoding coding = kind.AheadCoding(item, settings);
        if (coding.Mode == 0 && coding.Password.empty()) continue;  // only copied: nothing to gain
        // The size the directory search saw saves a look at the file; the worker checks it again anyway.
        const int64_t size = item.Work().SourceSizeSeen >= 0 ? item.Work().SourceSizeSeen : FileSize(item.Work().SourceFileName);
        if (size < int64_t(kind.MinAheadSize(coding)) || uint64_t(size) > kMaxPrefetchSize) continue;
        m_prefetch->Submit(item.Work().SourceFileName, item.Work().SourceSeen, uint64_t(size), shareBits, kind, coding);
    }
    m_prefetchNext = j;
}

}  // namespace sorvel
