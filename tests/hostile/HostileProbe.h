// The archive probe run on bytes written to a file, with its time and its largest single allocation.
#pragma once
#include <chrono>
#include <set>
#include <string>

#include "coding/AllocationProbe.h"
#include "fuzz/ArchiveProbe.h"
#include "platform/TestDir.h"

namespace sorvel::test {

struct TProbed {
    probe::TProbeResult Result;
    size_t LargestAllocation = 0;
    double Seconds = 0;
};

inline TProbed ProbeFile(const std::string& path, const std::string& password = "", size_t keep = 1 << 20) {
    TProbed out;
    const auto start = std::chrono::steady_clock::now();
    {
        TAllocationProbe allocations;
        out.Result = probe::ProbeArchive(path, password, keep);
        out.LargestAllocation = allocations.LargestRequest();
    }
    out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

inline TProbed ProbeBytes(const TTestDir& dir, const std::string& bytes, const std::string& password = "") {
    return ProbeFile(dir.Write("probe.kvx", bytes), password);
}

// Every item that decoded holds the bytes of one of the originals: damage is never passed off as data.
inline bool OnlyGenuineContent(const probe::TProbeResult& r, const std::set<std::string>& originals,
                               std::string& why) {
    for (const probe::TProbeItem& item : r.Items) {
        if (item.Decoded && !originals.count(item.Content)) {
            why = "item \"" + item.Name + "\" decoded to " + std::to_string(item.Size) + " bytes that are no original";
            return false;
        }
    }
    return true;
}

}  // namespace sorvel::test
