// The archive stream and the volumes behind it: the one owner of the stream, since moving on to another
// volume replaces it. Whoever needs the archive's bytes asks here for the current stream rather than
// keeping a reference across a write that may change volumes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ArchiveFile.h"
#include "format/VolumeNumberInfo.h"
#include "platform/NewFile.h"
#include "platform/Stream.h"

namespace sorvel {

// Which volume a question asks for.
enum class TVolumeQuestion {
    Blank,     // a new volume to write (Number: its number)
    DiskFull,  // another place for the new volume: the one given has too little room
    First,     // an existing volume to read: the first, the last (holding the directory) or another
    Last,
    Middle,
};

// The engine's side of the volumes. An unset question refuses the volume.
struct TVolumeEventSink {
    // The file of the volume asked for; Name comes as the archive's file name and may be changed. False:
    // cancelled.
    std::function<bool(TVolumeQuestion Question, int32_t Number, std::string& Name)> AskVolume;
    // The name the last volume gets once the archive is complete (unset: the archive's file name).
    std::function<std::string()> LastVolumeName;
    // The archive stream was replaced: whoever reads through it rebinds.
    std::function<void(TStream& Stream)> StreamReplaced;
};

class TVolumeWriter {
public:
    // File: the engine's archive file, read as it is at each call (finishing the volumes sets its OpenMode).
    TVolumeWriter(TArchiveFile& File, TVolumeEventSink Events) : m_file(File), m_events(std::move(Events)) {}
    TVolumeWriter(const TVolumeWriter&) = delete;
    TVolumeWriter& operator=(const TVolumeWriter&) = delete;

    // The current archive stream (null while no archive is open).
    TStream* Stream() const { return m_stream.get(); }
    // An in-memory archive's stream; Release closes the current one.
    void Adopt(std::unique_ptr<TStream> Stream) { m_stream = std::move(Stream); }
    // Closes the current stream; the temporary files of a new archive that was not put in place go.
    void Release() noexcept;
    // Close: a new archive not abandoned is put in place (see PublishNew) before it is released.
    bool PublishOnClose() const { return !m_abandoned; }

    // The volume the archive stream is, and the file it was opened from (the name it gets, for a file of a
    // new archive still written under a temporary name: CurrentPath).
    TDZVVolumeNumberInfo& Current() { return m_current; }
    const std::string& CurrentFileName() const { return m_currentFileName; }
    const std::string& CurrentPath() const;

    // A new archive and its volumes are written to private files without names (platform/NewFile.h) and put
    // in place together once the archive is complete (PublishNew), so that an unfinished one never has a name.
    // Replacing: whether an existing file (or link) at such a name is replaced (the default) or makes the
    // creation fail (EStreamError with EEXIST) before anything is written under that name.
    bool ReplacingExisting() const { return m_replaceExisting; }
    void SetReplacingExisting(bool Value) { m_replaceExisting = Value; }
    // Whether a new archive is being written that is not in place yet.
    bool WritingNew() const { return !PendingNew().empty(); }
    // Puts the files of a new archive in place (the last volume last); nothing to do when there are none.
    // Throws EStreamError when a name is taken without Replacing, or a rename fails.
    void PublishNew();
    // A new archive whose commit was rolled back (or whose creator gives up on it) is not put in place when it
    // is closed.
    void AbandonNew() { m_abandoned = !PendingNew().empty(); }

    // Makes the volume Volume names the archive stream (a single file outside multi-volume modes), asking
    // through the volume events. Raises TNativeError::VolumeRefused when a volume is refused.
    void OpenVolume(TDZVVolumeNumberInfo& Volume);
    // Writes Count bytes to Stream, continuing on new volumes (Volume's number moves on, Stream follows
    // the archive stream) when the room left is too small. KeepTogether: -1 lets the write be split;
    // k >= 0 asks that the write and k further bytes fit in one volume. Returns the bytes written (fewer
    // only when a volume's room was negative). A stream other than the archive's is never split.
    size_t WriteSpanned(const void* Buffer, size_t Count, int64_t KeepTogether, TDZVVolumeNumberInfo& Volume,
                        TStream*& Stream);
    // WriteSpanned that raises TNativeError::ShortWrite when fewer than Count bytes were written.
    void WriteOrFail(const void* Buffer, size_t Count, int64_t KeepTogether, TDZVVolumeNumberInfo& Volume,
                     TStream*& Stream);
    // Copies Count bytes (-1: to the end) of Source from its position into the volumes, in pieces of at
    // most 1,000,000 bytes; KeepTogether 0 keeps each piece on one volume, -1 lets it continue on the next.
    // Afterwards Current() and Stream() name the volume the last byte went to.
    void CopyToVolumes(TStream& Source, int64_t Count, int64_t KeepTogether);
    // After the end record of a multi-volume archive: the last volume gets its final name
    // (BuildVolumeName(FileName, -1)) and is reopened for reading and writing.
    void FinishVolumes();
    // Undoes the volumes of a multi-volume archive being created: every volume after the first is deleted
    // and the first becomes the archive stream again (for the rollback of its first commit).
    void ReturnToFirstVolume();

private:
    // Opens name as the archive stream in mode, before the current one is let go.
    void TakeVolume(const std::string& name, uint16_t mode);
    // The file of a volume created by this writer: not in place yet (without a name, or under a temporary
    // one), or in place.
    struct TCreatedVolume {
        std::string Name;
        std::unique_ptr<TNewFile> File;  // null once in place
        // Where it can be found by name now: its temporary name, else the name it has or will have.
        const std::string& Path() const {
            return File && !File->TemporaryPath().empty() ? File->TemporaryPath() : Name;
        }
    };
    std::vector<const TCreatedVolume*> PendingNew() const;
    // Throws EStreamError (EEXIST) when name is taken (by anything, a link included) and may not be replaced.
    void CheckNameFree(const std::string& name) const;
    void RemovePending(TCreatedVolume& volume) noexcept;

    bool AskVolume(TVolumeQuestion Question, int32_t Number, std::string& Name);

    TArchiveFile& m_file;
    TVolumeEventSink m_events;
    std::unique_ptr<TStream> m_stream;
    TDZVVolumeNumberInfo m_current;
    std::string m_currentFileName;
    // The files created so far while a new archive (one file, or every volume) is being created.
    std::vector<TCreatedVolume> m_created;
    bool m_replaceExisting = true;
    bool m_abandoned = false;
};

}  // namespace sorvel
