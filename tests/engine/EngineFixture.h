// Helpers of the engine tests: a temporary directory, file contents, and directory entries entered
// straight into the working directory (there is no adding in these tests).
#pragma once
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "platform/ByteOrder.h"
#include "platform/TestDir.h"

namespace sorvel::test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An engine whose item reader tests can call, to decode what a commit wrote.
class TReadingEngine : public TDidoZovuvora {
public:
    // The decoded bytes of working item index, read from the archive ("<failed>" when they cannot be).
    std::string Read(int32_t index) {
        TDirItem& item = DirManager()->Directory().ItemPtr(index);
        ArchiveStream()->SetPosition(int64_t(item.LocalHeaderOffset64()));
        TMemoryStream out;
        TDZVVolumeNumberInfo volume = VolumeOfItem(item);
        std::string password = Password();
        const TExtractResult result = ItemReader().Read(out, item, volume, password, ItemDataSettings());
        SetPassword(password);
        if (result != TExtractResult::Done) return "<failed>";
        return std::string(out.Data().begin(), out.Data().end());
    }
};

// A directory entry without data (a directory item), as adding would enter it.
inline void EnterDirectoryItem(TBaseArchiver& engine, const std::string& name) {
    TDirItem item;
    item.FileName = name;
    item.VersionMadeBy = item.VersionNeeded = kNativeItemVersion;
    item.Method = engine.MethodCode();
    item.Crc32 = 0xFFFFFFFF;
    item.ExternalAttributes = kAttrDirectory;
    item.IsNew = true;
    engine.DirManager()->Directory().Add(item);
}

// The password check block of an encrypted item is drawn at random: blanks it and its CRC in bytes, the
// contents of the archive file path, so that two archives can be compared.
inline void BlankPasswordChecks(std::string& bytes, const std::string& path) {
    TDidoZovuvora r;
    r.SetFileName(path);
    r.OpenArchive();
    const auto& items = r.DirManager()->Directory();
    for (int i = 0; i < items.Count(); ++i) {
        const TDirItem& it = items.ItemPtr(i);
        if (!it.IsEncrypted()) continue;
        const size_t local = size_t(it.LocalHeaderOffset64());
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + local;
        const size_t data = local + 30 + LoadLE16(p + 26) + LoadLE16(p + 28);
        std::fill(bytes.begin() + long(data + 24), bytes.begin() + long(data + 44), '\0');
    }
}

}  // namespace sorvel::test
