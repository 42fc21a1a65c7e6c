// The coder of a standard ZIP item's data (ZipItemWriter.cpp), for the ZIP kind's WriteData and the commit's
// workers that code items ahead (TItemPrefetch): stored or raw deflate, in the clear or under WinZip AES-256
// (AE-2: salt, verifier, AES-CTR data, 10-byte HMAC-SHA1 code).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ItemData.h"
#include "platform/Stream.h"

namespace sorvel {

// Writes the source from position 0 to its size at dest's position; level 0 stores, 1..9 deflate at that
// level; a password encrypts with AES-256. BeforeChunk(done, total) is raised before each 1 MiB read;
// false cancels. Stream exceptions propagate; a codec failure shows as BytesRead < SourceSize. The CRC is
// that of the plain bytes, BytesWritten counts salt, verifier and code.
TItemWriteResult WriteZipItemData(TStream& source, TStream& dest, int level, const std::string& password,
                                 const std::function<bool(double, double)>& beforeChunk);

}  // namespace sorvel
