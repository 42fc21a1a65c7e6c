// Archives of other kinds (tar, cpio, 7z, ISO 9660, ar, RAR, compressed files) as the engine reads them through
// the library: opened by content, listed and every item decoded into memory. Only the engine's own errors may
// come out; anything else (another exception, a sanitizer report, a hang) is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz/ArchiveProbe.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    const std::string path = sorvel::fuzz::WriteScratch(data, size, ".tar");
    sorvel::probe::ProbeArchive(path, "", 0);
    return 0;
}
