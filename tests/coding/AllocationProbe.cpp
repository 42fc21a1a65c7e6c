// Replaces the global allocation functions of this test program: plain malloc/free underneath, plus a
// per-thread record of the largest request while a probe is active.
#include "AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_active = false;
thread_local size_t t_largest = 0;

void* Allocate(size_t size) {
    if (t_active && size > t_largest) t_largest = size;
    return std::malloc(size ? size : 1);
}

}  // namespace

namespace sorvel::test {
TAllocationProbe::TAllocationProbe() { t_largest = 0; t_active = true; }
TAllocationProbe::~TAllocationProbe() { t_active = false; }
size_t TAllocationProbe::LargestRequest() const { return t_largest; }
}  // namespace sorvel::test

void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
