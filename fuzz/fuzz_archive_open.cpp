// Hostile archives: opened, listed and every item decoded into memory with a fixed password. Only the
// engine's own errors may come out; anything else (another exception, a sanitizer report, a hang) is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz/ArchiveProbe.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    const std::string path = sorvel::fuzz::WriteScratch(data, size);
    sorvel::probe::ProbeArchive(path, "fuzz-password", 0);
    return 0;
}
