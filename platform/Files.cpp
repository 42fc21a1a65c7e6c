/*
 * Wraps POSIX calls for existence tests, directory creation and removal, renaming, sizes, times
 * and whole-file writes, reporting failure as false, -1 or an errno instead of throwing.
 * RenameFile asks the calling thread's fault plan first, so tests can make it fail. FileFactsOf
 * folds one stat result into a TFileFacts, with errno on failure.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FaultHook.h"
#include "platform/Paths.h"

namespace sorvel {

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Recurses toward the root first so each parent exists before its mkdir: "/a/b/" trims to "/a/b",
// "/a" is made, then "/a/b". The parent != dir test stops recursion when stripping gives back the
// same path.
bool ForceDirectories(const std::string& path) {
    std::string dir = ExcludeTrailingPathDelimiter(path);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    std::string parent = ExcludeTrailingPathDelimiter(ExtractFilePath(dir));
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    // Another process may create it between the test and mkdir; what counts is that it exists.
    return ::mkdir(dir.c_str(), 0777) == 0 || DirectoryExists(dir);
}

bool RemoveDir(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& oldPath, const std::string& newPath) {
    // A refusing plan fails the rename with EIO without touching either file.
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && !plan->Admit(TFileOp::foRename)) {
        errno = EIO;
        return false;
    }
    // RENAME_NOREPLACE makes the kernel refuse an existing target atomically; EINVAL or ENOSYS
    // means the flag is unsupported and the fallback runs.
    if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace flag: test first (a race here only replaces, never loses the source).
    struct stat st {};
    if (::lstat(newPath.c_str(), &st) == 0) return false;
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return int64_t(st.st_size);
}

}  // namespace sorvel

namespace sorvel {

bool SyncDirectory(const std::string& path) {
    // An empty path means the current directory; fsync on a directory makes its new or renamed
    // entries durable.
    int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FileModificationTime(const std::string& path, std::time_t& time) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    time = st.st_mtime;
    return true;
}

bool SetOwnerOnlyDirectory(const std::string& path) { return ::chmod(path.c_str(), 0700) == 0; }

int WriteNewFile(const std::string& path, const std::string& bytes, bool ownerOnly) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    bool ok = fd >= 0;
    // Loops over short writes and retries EINTR; a zero-byte write counts as failure, so the loop
    // cannot spin.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok) return 0;
    // On failure the partly written file is deleted and the errno returned, EIO when none is set.
    const int err = errno ? errno : EIO;
    std::remove(path.c_str());
    return err;
}

}  // namespace sorvel

namespace sorvel {
namespace {
TFileFacts FactsFrom(int rc, const struct stat& st) {
    TFileFacts f;
    // On failure only Error is set; every other field keeps its default.
    if (rc != 0) {
        f.Error = errno;
        return f;
    }
    f.Exists = true;
    f.IsLink = S_ISLNK(st.st_mode);
    f.IsRegular = S_ISREG(st.st_mode);
    f.Owner = uint32_t(st.st_uid);
    f.Links = uint64_t(st.st_nlink);
    f.Device = uint64_t(st.st_dev);
    f.Inode = uint64_t(st.st_ino);
    f.Size = int64_t(st.st_size);
    return f;
}
}  // namespace

TFileFacts FileFactsOf(const std::string& path, bool followLink) {
    struct stat st {};
    // With followLink false, lstat reports a symbolic link itself (IsLink) rather than its target.
    const int rc = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return FactsFrom(rc, st);
}

TFileFacts FileFactsOf(int fd) {
    struct stat st {};
    const int rc = ::fstat(fd, &st);
    return FactsFrom(rc, st);
}
}  // namespace sorvel
