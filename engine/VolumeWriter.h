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
    void Release() noexcept { m_stream.reset(); }

    // The volume the archive stream is, and the file it was opened from.
    TDZVVolumeNumberInfo& Current() { return m_current; }
    const std::string& CurrentFileName() const { return m_currentFileName; }

    // Makes the volume Volume names the archive stream (a single file outside multi-volume modes), asking
    // through the volume events. Raises native error 45 when a volume is refused.
    void OpenVolume(TDZVVolumeNumberInfo& Volume);
    // Writes Count bytes to Stream, continuing on new volumes (Volume's number moves on, Stream follows
    // the archive stream) when the room left is too small. KeepTogether: -1 lets the write be split;
    // k >= 0 asks that the write and k further bytes fit in one volume. Returns the bytes written (fewer
    // only when a volume's room was negative). A stream other than the archive's is never split.
    size_t WriteSpanned(const void* Buffer, size_t Count, int64_t KeepTogether, TDZVVolumeNumberInfo& Volume,
                        TStream*& Stream);
    // WriteSpanned that raises native error 46 when fewer than Count bytes were written.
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

    bool AskVolume(TVolumeQuestion Question, int32_t Number, std::string& Name);

    TArchiveFile& m_file;
    TVolumeEventSink m_events;
    std::unique_ptr<TStream> m_stream;
    TDZVVolumeNumberInfo m_current;
    std::string m_currentFileName;
    // The files of the volumes created so far while a multi-volume archive is being created.
    std::vector<std::string> m_created;
};

}  // namespace sorvel
