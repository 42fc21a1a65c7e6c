// Shares of the open-file limit for descriptors held across many files (directories kept open, files written
// ahead), so that together they leave the rest of the program its own.
#pragma once
#include <cstddef>

namespace sorvel {

// What the limit leaves after a reserve of 128, divided by divisor, within [least, wanted]; wanted when there is
// no limit.
size_t OpenFileShare(size_t wanted, size_t divisor, size_t least);

}  // namespace sorvel
