#include "platform/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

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

void DiscardPages(uint8_t* p, size_t bytes) {
    if (!p || bytes == 0) return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(p), end = begin + bytes;
    const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    // The pages wholly inside go back (a private anonymous mapping reads as zeros afterwards); the pieces
    // of pages at either end are cleared by hand.
    if (first >= last || ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        std::memset(p, 0, bytes);
        return;
    }
    std::memset(p, 0, first - begin);
    std::memset(reinterpret_cast<uint8_t*>(last), 0, end - last);
}

}  // namespace sorvel
