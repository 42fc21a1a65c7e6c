/*
 * Opens an archive of another format read-only, keeps it only when TForeignItems recognises its
 * content, and then answers every item-kind query by forwarding it to that one TForeignItems.
 * ReadData wraps each decode in a recursive lock and a busy flag: another thread waits its turn,
 * while a decode re-entered on the same thread is refused.
 */
#include "engine/ForeignItemKind.h"

#include <utility>

#include "engine/ForeignItems.h"
#include "engine/ItemIO.h"
#include "platform/FileStream.h"

namespace sorvel {

std::unique_ptr<TForeignItemKind> TForeignItemKind::Open(const std::string& FileName) {
    // Read only, denying no one: the archive is never changed.
    auto source = std::make_unique<TFileStream>(FileName, uint16_t(fm::OpenRead | fm::ShareDenyNone));
    // Unrecognised content yields nullptr, and the stream opened above is freed here.
    if (!TForeignItems::Recognises(*source)) return nullptr;
    return std::make_unique<TForeignItemKind>(std::make_unique<TForeignItems>(std::move(source), FileName));
}

TForeignItemKind::TForeignItemKind(std::unique_ptr<TForeignItems> Items) : m_items(std::move(Items)) {}

TForeignItemKind::~TForeignItemKind() = default;

void TForeignItemKind::FillDirectory(TDZVDirArray& Directory) const { m_items->FillDirectory(Directory); }

TExtractResult TForeignItemKind::ReadData(IItemSource& Source, TDirItem& Item, TStream& Output, std::string&,
                                          TItemDataRead& Read) const {
    std::lock_guard<std::recursive_mutex> lock(m_reading);
    // A re-entry on the same thread passes the recursive lock, so only this flag refuses it.
    if (m_busy) return TExtractResult::Damaged;
    m_busy = true;
    // Clears the flag on every return, and when an exception leaves Decode.
    struct TFree {
        bool& Busy;
        ~TFree() { Busy = false; }
    } free{m_busy};
    return m_items->Decode(Item, Output, [&](double Done, double Total) { return Source.Progress(Done, Total); },
                           Read.BytesWritten);
}

TItemAlgorithms TForeignItemKind::Algorithms(const TDirItem&, const std::string&) const { return {m_items->Kind(), ""}; }

std::string TForeignItemKind::Refusal(const TDirItem& Item) const { return m_items->Refusal(Item); }

std::string TForeignItemKind::ReadOnlyFormat() const { return m_items->Kind(); }

}  // namespace sorvel
