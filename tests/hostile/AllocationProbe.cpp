// The allocation probe of the coding tests, linked into this program too (it replaces operator new here).
#include "coding/AllocationProbe.cpp"
