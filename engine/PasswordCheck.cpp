#include "engine/PasswordCheck.h"

#include <algorithm>
#include <exception>

#include "engine/ArchiveTag.h"
#include "engine/DidoZovuvora.h"
#include "engine/UpdateScope.h"
#include "format/Errors.h"

namespace sorvel {

namespace {
const TDZVDirArray& OpenDirectory(TDidoZovuvora& engine) {
    if (!engine.Active() || !engine.DirManager()) throw EDZVException(TNativeError::NotOpen, engine.FileName());
    return engine.DirManager()->Directory();
}
}  // namespace

bool IsPasswordCheckEntry(const std::string& storedName) { return storedName == PasswordCheckEntryName; }

bool IsPasswordCheckEntry(const std::string& storedPath, const std::string& fileName) {
    return storedPath.empty() && fileName == PasswordCheckEntryName;
}

int32_t FindPasswordCheckEntry(TDidoZovuvora& engine) {
    // The working directory itself, not the search: that follows Recurse and the name part.
    const TDZVDirArray& items = OpenDirectory(engine);
    for (int32_t i = 0; i < items.Count(); ++i)
        if (IsPasswordCheckEntry(items.ItemPtr(i).FileName)) return i;
    return -1;
}

bool HasPasswordCheckEntry(TDidoZovuvora& engine) { return FindPasswordCheckEntry(engine) >= 0; }

TPasswordCheck CheckArchivePassword(TDidoZovuvora& engine, const std::string& password) {
    const int32_t entry = FindPasswordCheckEntry(engine);
    if (entry < 0) return TPasswordCheck::NoCheckEntry;
    return engine.CheckItemPassword(entry, password) ? TPasswordCheck::Accepted : TPasswordCheck::Refused;
}

bool HasEncryptedItems(TDidoZovuvora& engine) {
    const TDZVDirArray& items = OpenDirectory(engine);
    for (int32_t i = 0; i < items.Count(); ++i)
        if (items.ItemPtr(i).IsEncrypted()) return true;
    return false;
}

bool PasswordOpensAnyItem(TDidoZovuvora& engine, const std::string& password) {
    const TDZVDirArray& items = OpenDirectory(engine);
    for (int32_t i = 0; i < items.Count(); ++i) {
        if (!items.ItemPtr(i).IsEncrypted()) continue;
        try {
            if (engine.CheckItemPassword(i, password)) return true;
        } catch (const std::exception&) {
            // a damaged item reports itself when it is read
        }
    }
    return false;
}

void ExcludePasswordCheckEntry(TDidoZovuvora& engine) {
    auto& masks = engine.ExclusionMasks();
    if (std::find(masks.begin(), masks.end(), PasswordCheckEntryName) == masks.end())
        masks.push_back(PasswordCheckEntryName);
}

void CreateNewArchive(TDidoZovuvora& engine, const std::function<void()>& fill) {
    engine.OpenArchive(0xFFFF);
    TUpdateScope update(engine);
    WriteArchiveTag(engine);
    engine.Options().SetStorePath(spNoPath);
    engine.AddFromString(PasswordCheckEntryName, "");
    if (fill) fill();
    update.End();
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
