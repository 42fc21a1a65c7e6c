#include "platform/PageMemory.h"

#include <sys/mman.h>

namespace sorvel {

uint8_t* MapZeroPages(size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void UnmapPages(uint8_t* p, size_t bytes) {
    if (p) ::munmap(p, bytes);
}

}  // namespace sorvel
