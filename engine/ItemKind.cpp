// The choice of an item's kind, made once per item.
#include "engine/ItemKind.h"

#include "engine/ZipItemKind.h"
#include "format/DirManager.h"
#include "format/FormatConstants.h"

namespace sorvel {

const TItemKind& ItemKindOf(const TDirItem& Item) {
    // Native items use methods 252..255 under a version only this engine writes; every other item is ZIP.
    const bool native = IsNativeMethod(Item.Method) && Item.VersionNeeded > 10;
    return native ? static_cast<const TItemKind&>(NativeItemKind()) : ZipItemKind();
}

const TWritableItemKind& NewItemKind(const TDZVDirManager& Directory) {
    return Directory.IsNativeArchive() ? NativeItemKind() : ZipItemKind();
}

const TWritableItemKind& ZipItemKind() {
    static const TZipItemKind kind;
    return kind;
}

}  // namespace sorvel
