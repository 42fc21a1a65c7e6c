#include "platform/PageMemory.h"

#include <sys/mman.h>

namespace sorvel {

uint8_t* MapZeroPages(size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Where the system allows it, 2 MiB pages: a model reached at random all over its memory otherwise spends
    // much of its time on misses of the address translation cache. A refusal changes nothing.
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<uint8_t*>(p);
}

void UnmapPages(uint8_t* p, size_t bytes) {
    if (p) ::munmap(p, bytes);
}

}  // namespace sorvel
