// Records the largest single heap request made through operator new while a probe is alive, so that a
// test can show that a decoder's memory stays bounded.
#pragma once
#include <cstddef>

namespace sorvel::test {

class TAllocationProbe {
public:
    TAllocationProbe();
    ~TAllocationProbe();
    TAllocationProbe(const TAllocationProbe&) = delete;
    TAllocationProbe& operator=(const TAllocationProbe&) = delete;
    size_t LargestRequest() const;
};

}  // namespace sorvel::test
