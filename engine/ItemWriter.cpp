// The writing of item data, whatever the item's kind: the kind codes, the writer lends it its buffers and the
// item's progress, then checks that the whole source was taken and records the sizes and the CRC.
#include <string>
#include <utility>

#include "engine/ItemIO.h"
#include "engine/ItemSizes.h"
#include "format/Errors.h"
#include "format/ProtectedDirectory.h"

namespace sorvel {

// The writer's services for one item.
class TItemWriter::TCall final : public IItemTarget {
public:
    // Keeps references to the writer, item and settings, so it lives only during Write.
    TCall(TItemWriter& Writer, const TDirItem& Item, const TItemDataSettings& Settings)
        : m_writer(Writer), m_item(Item), m_settings(Settings) {}

    // Reports under the item's own operation. With no handler, coding carries on.
    bool Progress(double Done, double Total) override {
        const auto op = TDZVProcessOperation(m_item.Operation);
        return !m_writer.m_events.Progress || m_writer.m_events.Progress(m_item.FileName, op, Done, Total);
    }
    TItemWorkspace& Workspace() override {
        if (!m_writer.m_workspace) m_writer.m_workspace = std::make_unique<TItemWorkspace>();
        return *m_writer.m_workspace;
    }
    const TItemDataSettings& Settings() const override { return m_settings; }

private:
    TItemWriter& m_writer;
    const TDirItem& m_item;
    const TItemDataSettings& m_settings;
};

// Builds the coding from the settings and the item. Protection is filled only for XChaCha20, with
// the settings' keys and the item's protected id, or a default id when it has none.
TItemCoding ItemCodingOf(const TDirItem& Item, const TItemDataSettings& Settings) {
    TItemCoding coding;
    coding.Algorithm = Settings.Compression;
    coding.Mode = Item.ItemCompressionMode;
    coding.Crypto = Settings.Crypto;
    coding.Password = Item.Work().Password;
    if (coding.Crypto == caXChaCha20) coding.Protection = {Settings.Keys, ProtectedItemId(Item).value_or(TItemId{})};
    return coding;
}

TItemWriter::TItemWriter(TItemEventSink Events) : m_events(std::move(Events)) {}

TItemWriter::~TItemWriter() = default;

// The kind codes the item, using Prepared when it can. A short read that was not cancelled raises
// IncompleteSource, and a cancel returns false.
bool TItemWriter::Write(const TWritableItemKind& Kind, TStream& Source, TStream& Dest, TDirItem& Item,
                        const TItemDataSettings& Settings, const TPreparedItem* Prepared) {
    TCall call(*this, Item, Settings);
    const TItemDataWritten r = Kind.WriteData(call, Source, Dest, Item, Prepared);
    if (r.BytesRead != r.SourceSize) {
        if (!r.Cancelled)
            throw EDZVException(TNativeError::IncompleteSource, Settings.ArchiveName,
                                {std::to_string(r.SourceSize), std::to_string(r.BytesRead)});
        return false;
    }
    // zmAlways forces Zip64 records. The check against zmDisabled comes after, because
    // SetStoredSizes decides HasZip64; the item is already updated when it raises.
    SetStoredSizes(Item, r.BytesWritten, r.SourceSize, Settings.Zip64Mode == zmAlways);
    Item.Crc32 = r.Crc;
    if (Item.HasZip64 && Settings.Zip64Mode == zmDisabled)
        throw EDZVException(TNativeError::ItemNeedsZip64, Settings.ArchiveName, {Item.Work().SourceFileName});
    return true;
}

}  // namespace sorvel
