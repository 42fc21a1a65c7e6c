// A new file that gets its name only when it is complete (a new archive and each of its volumes): a crash or a
// kill while it is written leaves nothing under any name.
#pragma once
#include <cstdint>
#include <string>

#include "platform/FileStream.h"

namespace sorvel {

class TNewFile {
public:
    // Creates the file in the directory of name, private (0600): without a name where the file system makes
    // unnamed files and they can be linked later; elsewhere (some network and FUSE file systems, no /proc)
    // under a fresh hidden temporary name beside name (".DZ????????????.tmp"), never over anything that has a
    // name and never through a link. Throws EStreamError with errno.
    explicit TNewFile(const std::string& name);
    // A file not put in place goes: an unnamed one with its descriptor, a named one by its temporary name.
    ~TNewFile();
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // A stream over the file through an open file description of its own (so that its share mode goes with
    // it when it is closed); mode is fm::CreateNew for the first writer, or an open mode with share bits.
    // displayName names it in messages. Throws EStreamError.
    TFileStream Open(const std::string& displayName, uint16_t mode) const;
    // Its temporary name where it has one, else empty.
    const std::string& TemporaryPath() const { return m_temp; }

    // Puts the complete file at name with the mode of a file created now (0666 less the umask). With replace,
    // whatever has the name goes (a link itself, never what it points at); without, nothing that has the name
    // is touched. Between the two steps of a replacement the file has a hidden temporary name for a moment.
    // 0, or the errno of the failure (EEXIST: the name is taken).
    int Place(const std::string& name, bool replace);

private:
    int m_fd = -1;
    std::string m_temp;  // empty while the file has no name
    bool m_placed = false;
};

}  // namespace sorvel
