/*
 * Opens a file for archiving only when it is still the file the directory search found.
 * SourceMismatch names what now has the name. OpenSourceFile opens without following links unless
 * the search came through one, then checks the open descriptor.
 */
#include "platform/SourceFile.h"

#include <cerrno>

#include "platform/Files.h"

namespace sorvel {

std::string SourceMismatch(bool isLink, bool isRegular, uint64_t device, uint64_t inode, const TSourceIdentity& seen) {
    if (isLink) return "a symbolic link";
    if (!isRegular) return "a FIFO, socket or device";
    if (seen.Known && (device != seen.Device || inode != seen.Inode)) return "another file";
    return std::string();
}

std::unique_ptr<TFileStream> OpenSourceFile(const std::string& path, uint16_t mode, const TSourceIdentity& seen) {
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(path, uint16_t(mode | (seen.ThroughLink ? fm::NoBlock : fm::NoFollow)));
    } catch (const EStreamError& e) {
        // With NoFollow, ELOOP means the name is now a symbolic link; it is reported as ESTALE,
        // like every other mismatch.
        if (e.OsError() == ELOOP && !seen.ThroughLink) throw EStreamError(SourceMismatch(true, false, 0, 0, seen), ESTALE);
        throw;
    }
    // The facts come from the open descriptor, not the path, so a rename after the open cannot
    // change what is checked.
    const TFileFacts facts = FileFactsOf(file->Handle());
    if (!facts.Exists) throw EStreamError("a file that cannot be examined", ESTALE);
    const std::string mismatch = SourceMismatch(false, facts.IsRegular, facts.Device, facts.Inode, seen);
    if (!mismatch.empty()) throw EStreamError(mismatch, ESTALE);
    file->ReadHolesAsZeros();  // a sparse file costs only its data
    return file;
}

}  // namespace sorvel
