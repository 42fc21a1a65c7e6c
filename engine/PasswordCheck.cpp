#include "engine/PasswordCheck.h"

#include <algorithm>

#include "engine/ArchiveTag.h"
#include "engine/DidoZovuvora.h"

namespace sorvel {

namespace {
constexpr int kAllItems = 10431;  // the engine's default search attributes: every item
}

bool HasPasswordCheckEntry(TDidoZovuvora& engine) {
    TDZVArchiveItem item;
    if (!engine.FindFirst(PasswordCheckEntryName, item, kAllItems)) return false;
    // The search also matches by name part; only a top-level item of exactly this name counts.
    do {
        if (item.StoredPath.empty() && item.FileName == PasswordCheckEntryName) return true;
    } while (engine.FindNext(item));
    return false;
}

TPasswordCheck CheckArchivePassword(TDidoZovuvora& engine, const std::string& password) {
    if (!HasPasswordCheckEntry(engine)) return TPasswordCheck::NoCheckEntry;
    return engine.CheckItemPassword(PasswordCheckEntryName, password) ? TPasswordCheck::Accepted
                                                                       : TPasswordCheck::Refused;
}

void ExcludePasswordCheckEntry(TDidoZovuvora& engine) {
    auto& masks = engine.ExclusionMasks();
    if (std::find(masks.begin(), masks.end(), PasswordCheckEntryName) == masks.end())
        masks.push_back(PasswordCheckEntryName);
}

void CreateNewArchive(TDidoZovuvora& engine, const std::function<void()>& fill) {
    engine.OpenArchive(0xFFFF);
    engine.BeginUpdate();
    try {
        WriteArchiveTag(engine);
        engine.Options().SetStorePath(spNoPath);
        engine.AddFromString(PasswordCheckEntryName, "");
        if (fill) fill();
    } catch (...) {
        engine.CancelUpdate();
        throw;
    }
    engine.EndUpdate();
}

void CreateZipArchive(TDidoZovuvora& engine, const std::function<void()>& fill) {
    engine.OpenArchive(0xFFFF);
    engine.DirManager()->UseZipFlavour();
    engine.BeginUpdate();
    try {
        if (fill) fill();
    } catch (...) {
        engine.CancelUpdate();
        throw;
    }
    engine.EndUpdate();
}

}  // namespace sorvel
