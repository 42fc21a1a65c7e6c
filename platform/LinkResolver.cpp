/*
 * Decides whether a link text stays beneath root by walking it name by name over open directory
 * handles, then, where openat2 with RESOLVE_BENEATH exists, asking the kernel as well; both must
 * agree. Resolve keeps a stack of real directory handles matching the names so far while it is
 * "settled"; once a name is a link, missing or a file, it keeps only the names and refuses any
 * "..". A link met on the way is resolved from the names at that point, with one hop counter
 * shared by all nested calls.
 */
#include "platform/LinkResolver.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace sorvel {

namespace {

// The buffer is one byte longer than any accepted text, so a result that fills it may be cut short
// and is refused, as is a read error.
std::optional<std::string> ReadLinkText(int dirFd, const std::string& name) {
    std::string text(4097, '\0');
    const ssize_t n = ::readlinkat(dirFd, name.c_str(), text.data(), text.size());
    if (n < 0 || size_t(n) >= text.size()) return std::nullopt;
    text.resize(size_t(n));
    return text;
}

bool Resolve(const TDirectoryHandle& root, std::vector<std::string> names, std::string_view text, int& hops) {
    if (text.empty() || text.front() == '/' || text.find('\0') != std::string_view::npos) return false;
    // dirs[i]: the real directory of the first i names; kept only while every name so far is one.
    std::vector<TDirectoryHandle> dirs;
    dirs.push_back(root.Child(".", false));
    for (size_t i = 0; i < names.size() && dirs.back().Valid(); ++i) dirs.push_back(dirs.back().Child(names[i], false));
    // Settled only when every LinkDir name opened as a real directory: with {"a","b"} and "b"
    // missing, dirs holds 2 handles, not 3, so any later ".." is refused.
    bool settled = dirs.size() == names.size() + 1 && dirs.back().Valid();
    if (!settled) dirs.clear();

    size_t start = 0;
    // The <= also handles the part after the last slash: for "x/y" the parts are "x" and "y", then
    // start becomes 4 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string part(text.substr(start, end - start));
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Names and dirs are popped together; an empty names means ".." would climb above
            // root, so LinkDir {"a"} with "../../x" is refused at the second "..".
            if (!settled || names.empty()) return false;
            names.pop_back();
            dirs.pop_back();
            continue;
        }
        if (!settled) {
            names.push_back(part);
            continue;
        }
        const TDirectoryHandle& here = dirs.back();
        const std::optional<TEntryState> entry = here.Entry(part);
        if (entry && entry->IsSymbolicLink) {
            const std::optional<std::string> inner = ReadLinkText(here.Fd(), part);
            // The inner link is resolved from the directory holding it; afterwards its real place
            // is unknown, so the walk goes on unsettled.
            if (!inner || ++hops > kMostLinkHops || !Resolve(root, names, *inner, hops)) return false;
            settled = false;
        } else if (entry && entry->IsDirectory) {
            TDirectoryHandle next = here.Child(part, false);
            settled = next.Valid();
            if (settled) dirs.push_back(std::move(next));
        } else {
            settled = false;  // missing, a file or anything else: a later item may put a link there
        }
        // The name is kept even past a link, so that a later ".." is refused rather than followed.
        names.push_back(part);
        if (!settled) dirs.clear();
    }
    return true;
}

// The system's own answer where it has one: false only when it says the path leaves root.
bool SystemKeepsBeneath(const TDirectoryHandle& root, const std::vector<std::string>& linkDir, std::string_view text) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
    std::string path;
    for (const std::string& name : linkDir) (path += name) += '/';
    path += text;
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root.Fd(), path.c_str(), &how, sizeof how);
    if (fd >= 0) {
        ::close(int(fd));
        return true;
    }
    // Only EXDEV, the path leaving root, is a refusal; a missing name or another error leaves the
    // verdict to Resolve.
    return errno != EXDEV;
#else
    (void)root;
    (void)linkDir;
    (void)text;
    return true;
#endif
}

}  // namespace

bool LinkStaysBeneath(const TDirectoryHandle& root, const std::vector<std::string>& LinkDir, std::string_view Text) {
    int hops = 0;
    // An invalid root is refused before any lookup; the kernel is asked only after the walk
    // passes.
    return root.Valid() && Resolve(root, LinkDir, Text, hops) && SystemKeepsBeneath(root, LinkDir, Text);
}

}  // namespace sorvel
