// Files that have no name while they are written: nobody sees one half written, and a crash leaves nothing
// behind. The name comes last, by a link that never replaces or follows what is already there.
#pragma once

namespace sorvel {

// A new private (0600, less what the umask takes) file without a name on the file system of the directory
// dirFd, open for reading and writing; -1 with errno when the system cannot make one there (EOPNOTSUPP, EISDIR,
// EINVAL: no support).
int OpenUnnamedFile(int dirFd);

// Gives the unnamed file fd the name name in the directory dirFd (AT_FDCWD: name is a path). False with errno
// when it cannot: EEXIST when anything has that name (a link included, never followed), EXDEV when the
// directory is on another file system or mount.
bool LinkUnnamedFile(int fd, int dirFd, const char* name);

// A private file without a name in the system's temporary directory (where that cannot be had: one made
// there under a fresh name and unlinked at once), for bytes held back until they may go on; -1 with errno.
int OpenUnnamedTempFile();

}  // namespace sorvel
