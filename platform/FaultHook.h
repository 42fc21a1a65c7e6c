// The seam through which tests make file operations fail (a full disk, a failing flush, truncate or
// rename). Production never installs a plan: every check is one load of a null thread-local pointer.
#pragma once
#include <cstddef>

namespace sorvel {

// foSyncFileSystem: the synchronisation of a whole file system that completes a batch of extracted files.
enum class TFileOp { foWrite, foFlush, foSetSize, foRename, foSyncFileSystem };

class IFileFaultPlan {
public:
    virtual ~IFileFaultPlan() = default;
    // A write of n bytes is about to happen: how many of them may reach the file (fewer = device full).
    virtual size_t AdmitWrite(size_t n) = 0;
    // A flush, truncate, rename or file-system synchronisation is about to happen: false makes it fail.
    virtual bool Admit(TFileOp op) = 0;
    // Whether the plan also holds on the worker threads that write extracted files ahead: it must then be safe to
    // call from several threads, and its faults must not depend on the order of the calls. While a plan that
    // does not is installed, the extraction writes every file on the calling thread.
    virtual bool CoversWorkers() const { return false; }
};

// The plan of the calling thread (null: no faults). Installed by the tests' fault scope only.
IFileFaultPlan*& ThreadFileFaultPlan();

}  // namespace sorvel
