// The allocation probe in the program of the slow sweeps as well.
#include "coding/AllocationProbe.cpp"
