// The reading of item data, whatever the item's kind: the kind reads (from the local header on, or from the
// place an archive of another format keeps the item), the reader lends it the archive across the volumes of
// a spanned archive, the events and its buffers, and checks the size and CRC of what was read.
#include "engine/ItemIO.h"

#include <string>
#include <utility>

#include "engine/VolumeWriter.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"

namespace sorvel {

// The reader's services for one item.
class TItemReader::TCall final : public IItemSource {
public:
    // Keeps references to the reader, item, volume and settings, so a TCall lives only for the
    // call that makes it. Positioned true means the archive already stands at the item's data.
    TCall(TItemReader& Reader, const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const TItemDataSettings& Settings,
          bool Positioned)
        : m_reader(Reader), m_item(Item), m_volume(Volume), m_settings(Settings), m_positioned(Positioned) {}

    // Goes through the reader, so the kind reads through the read-ahead buffer whenever that is
    // on.
    TStream& Archive() override { return m_reader.Archive(); }
    // Skips the seek when the caller has already positioned the archive, as ReadDataHere and
    // PasswordOpensHere do.
    void PositionAtData(const TDirItem& Item) override {
        if (!m_positioned) m_reader.PositionAtData(Item);
    }
    bool Read(void* Buffer, size_t Count) override {
        // Advances m_volume as the read crosses volumes, which is what Place and ReturnTo rely on.
        return m_reader.ReadAcrossVolumes(Buffer, Count, m_volume, m_settings);
    }
    TItemPlace Place() override { return {Archive().Position(), m_volume}; }
    // Reopens the saved volume before seeking, because a position only has meaning within its own
    // volume.
    void ReturnTo(const TItemPlace& Place) override {
        m_volume = Place.Volume;
        m_reader.m_volumes.OpenVolume(m_volume);
        Archive().SetPosition(Place.Position);
    }
    // With no Progress handler the read carries on. Otherwise a false from the handler stops it.
    bool Progress(double Done, double Total) override {
        return !m_reader.m_events.Progress || m_reader.m_events.Progress(m_item.FileName, poExtract, Done, Total);
    }
    // With no handler this returns false, which the kind sees as no password given.
    bool AskPassword(const std::string& ShownName, std::string& Password) override {
        return m_reader.m_events.AskPassword && m_reader.m_events.AskPassword(ShownName, Password);
    }
    // Created on first use and kept by the reader, so later items reuse the same buffers.
    TItemWorkspace& Workspace() override {
        if (!m_reader.m_workspace) m_reader.m_workspace = std::make_unique<TItemWorkspace>();
        return *m_reader.m_workspace;
    }
    TExtractPrefetch* Prefetch() override { return m_reader.m_prefetch; }
    TZipKeysAhead* KeysAhead() override { return m_reader.m_keysAhead; }
    const TItemDataSettings& Settings() const override { return m_settings; }

private:
    TItemReader& m_reader;
    const TDirItem& m_item;
    TDZVVolumeNumberInfo& m_volume;
    const TItemDataSettings& m_settings;
    bool m_positioned;
};

TItemReader::TItemReader(TVolumeWriter& Volumes, TItemEventSink Events)
    : m_volumes(Volumes), m_events(std::move(Events)) {}

TItemReader::~TItemReader() = default;

// With read-ahead on, m_ahead is attached to the current volume's stream on every call, so it
// follows whichever volume OpenVolume has made current.
TStream& TItemReader::Archive() {
    TStream& stream = *m_volumes.Stream();
    if (!m_readAhead) return stream;
    m_ahead.Attach(stream);
    return m_ahead;
}

// Calls Forget on m_ahead before either switch, so the buffered view starts afresh when it is next
// attached.
void TItemReader::SetReadAhead(bool On) {
    m_ahead.Forget();
    m_readAhead = On;
}

// An archive-wide kind, when one is set, is used for every item instead of the per-item kind.
const TItemKind& TItemReader::KindOf(const TDirItem& Item) const {
    return m_archiveKind ? *m_archiveKind : ItemKindOf(Item);
}

// Seeks to the item's local header, reads its fixed part, then skips the name and the extra field.
// With a name of 12 bytes and an extra field of 20, it skips 32 bytes past the fixed part.
void TItemReader::PositionAtData(const TDirItem& Item) {
    TStream& archive = Archive();
    archive.SetPosition(int64_t(Item.LocalHeaderOffset64()));
    uint8_t raw[TLocalHeader::Size];
    archive.ReadBuffer(raw, sizeof raw);
    TLEReader r(raw, sizeof raw);
    const TLocalHeader local = TLocalHeader::Read(r);
    archive.Seek(int64_t(local.FileNameLength) + local.ExtraFieldLength, TSeekOrigin::soCurrent);
}

// Lets the kind read the data, then checks the length, then the CRC. Any result other than Done is
// returned unchecked.
TExtractResult TItemReader::Read(TStream& Output, TDirItem& Item, TDZVVolumeNumberInfo& Volume,
                                 std::string& Password, const TItemDataSettings& Settings) {
    const TItemKind& kind = KindOf(Item);
    TCall call(*this, Item, Volume, Settings, false);
    TItemDataRead read;
    const TExtractResult result = kind.ReadData(call, Item, Output, Password, read);
    if (result != TExtractResult::Done) return result;
    // The length is checked first, so output of the wrong length is Damaged even if its CRC
    // matches.
    if (read.BytesWritten != Item.UncompressedSize64()) return TExtractResult::Damaged;
    // Items whose kind reports no CRC pass on their length alone.
    return read.Crc == Item.Crc32 || !kind.HasCrc(Item) ? TExtractResult::Done : TExtractResult::Damaged;
}

// Makes no size or CRC check. The caller receives Read and does its own checking.
TExtractResult TItemReader::ReadDataHere(TDirItem& Item, TStream& Output, TDZVVolumeNumberInfo& Volume,
                                         std::string& Password, const TItemDataSettings& Settings,
                                         TItemDataRead& Read) {
    TCall call(*this, Item, Volume, Settings, true);
    return KindOf(Item).ReadData(call, Item, Output, Password, Read);
}

// For example, Count 100 with 40 bytes left in volume 2 reads those 40, opens volume 3 at position
// 0, and reads 60 more. A negative last volume number puts no limit on the volume number.
bool TItemReader::ReadAcrossVolumes(void* Buffer, size_t Count, TDZVVolumeNumberInfo& Volume,
                                    const TItemDataSettings& Settings) {
    auto* out = static_cast<uint8_t*>(Buffer);
    size_t got = Archive().Read(out, Count);
    while (got < Count) {
        if (!Settings.Spanned) return false;
        const int32_t next = Volume.VolumeNumber() + 1;
        if (Volume.LastVolumeNumber() >= 0 && next > Volume.LastVolumeNumber()) return false;
        Volume.SetNumber(next);
        m_volumes.OpenVolume(Volume);  // raises TNativeError::VolumeRefused when the user refuses
        Archive().SetPosition(0);
        const size_t r = Archive().Read(out + got, Count - got);
        // A volume that yields nothing ends the read as failed instead of opening further volumes.
        if (r == 0) return false;
        got += r;
    }
    return true;
}

bool TItemReader::PasswordOpens(const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const std::string& Password,
                                const TItemDataSettings& Settings) {
    // In a split archive the entry lies on its own volume, and its header may run on into the next.
    m_volumes.OpenVolume(Volume);
    // Positioned is false, so the kind seeks to the data itself through PositionAtData.
    TCall call(*this, Item, Volume, Settings, false);
    return KindOf(Item).PasswordOpens(call, Item, Password);
}

// For callers that have already opened the volume and positioned the archive at the item's data.
bool TItemReader::PasswordOpensHere(const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const std::string& Password,
                                    const TItemDataSettings& Settings) {
    TCall call(*this, Item, Volume, Settings, true);
    return KindOf(Item).PasswordOpens(call, Item, Password);
}

}  // namespace sorvel
