// Fresh zero-filled memory straight from the system, so that only the pages that are touched cost anything.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sorvel {

// bytes of zeroed memory, or nullptr when the system has none to give; in large pages where the system has
// them on request (for memory used at random).
uint8_t* MapZeroPages(size_t bytes);
// Gives back what MapZeroPages returned (with the same size).
void UnmapPages(uint8_t* p, size_t bytes);
// Makes [p, p + bytes) of a mapping from MapZeroPages read as zeros again: the pages wholly inside go back
// to the system (and stay mapped), the pieces at either end are cleared.
void DiscardPages(uint8_t* p, size_t bytes);

}  // namespace sorvel
