// Helpers of the engine tests: a temporary directory, file contents, and directory entries entered
// straight into the working directory (there is no adding in these tests).
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "platform/TestDir.h"

namespace sorvel::test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

}  // namespace sorvel::test
