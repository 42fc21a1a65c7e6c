// Shares of the open-file limit for descriptors held across many files (directories kept open, files written
// ahead), so that together they leave the rest of the program its own.
#pragma once
#include <cstddef>

namespace sorvel {

// Descriptors left for the rest of the program (archive, volumes, journal, libraries).
constexpr size_t kDescriptorReserve = 128;

// What the limit leaves after kDescriptorReserve, divided by divisor, within [least, wanted]; wanted when there is
// no limit.
size_t OpenFileShare(size_t wanted, size_t divisor, size_t least);

// Grows this process's descriptor table to hold count descriptors (at most the limit) at once. The table
// grows by doubling as descriptors are opened, and once the process has a second thread each growth waits
// for every other thread to pass a quiescent point (milliseconds each): a run that will hold many files
// open grows it once before its threads are busy. Best effort.
void ReserveDescriptorTable(size_t count);

}  // namespace sorvel
