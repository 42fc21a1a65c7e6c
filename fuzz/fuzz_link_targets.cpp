// Link texts against a fixed tree below a target that holds directories, files, links inside and planted links
// leading out: whatever the resolver accepts must, followed by the system, name nothing outside the target.
// Input: one byte choosing the link's directory, then the link's text.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LinkResolver.h"

using namespace sorvel;

namespace {

struct TTree {
    std::string Target;  // resolved, without a trailing separator
    TDirectoryHandle Root;
};

const TTree& Tree() {
    static const TTree tree = [] {
        char pattern[] = "/tmp/sorvel-fuzz-links-XXXXXX";
        const std::string top = ::mkdtemp(pattern);
        namespace fs = std::filesystem;
        const fs::path t = fs::path(top) / "target";
        fs::create_directories(t / "sub/deep");
        fs::create_directories(fs::path(top) / "outside/etc");
        std::FILE* f = std::fopen((t / "file").c_str(), "w");
        if (f) std::fclose(f);
        fs::create_symlink(".", t / "x");
        fs::create_symlink("x/..", t / "u1");
        fs::create_symlink("sub", t / "s");
        fs::create_symlink("s/deep", t / "sd");
        fs::create_symlink("../outside", t / "out");
        fs::create_symlink(top + "/outside", t / "abs");
        fs::create_symlink("../../../outside", t / "sub/deep/up");
        fs::create_symlink("loop", t / "loop");
        fs::create_symlink("..", t / "sub/parent");
        TTree made;
        char real[PATH_MAX];
        made.Target = ::realpath(t.c_str(), real) ? real : t.string();
        made.Root = TDirectoryHandle::Open(made.Target);
        return made;
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4097) return 0;
    const TTree& tree = Tree();
    static const std::vector<std::vector<std::string>> kDirs = {{}, {"sub"}, {"sub", "deep"}};
    const std::vector<std::string>& dir = kDirs[data[0] % kDirs.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!LinkStaysBeneath(tree.Root, dir, text)) return 0;
    // Accepted: the system, following every link, must end inside the target (or nowhere at all).
    std::string path = tree.Target;
    for (const std::string& d : dir) path += "/" + d;
    path += "/" + std::string(text);
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr) return 0;
    const std::string resolved = real;
    if (resolved != tree.Target && resolved.rfind(tree.Target + "/", 0) != 0) {
        std::fprintf(stderr, "accepted \"%.*s\", which leads to %s\n", int(text.size()), text.data(), real);
        std::abort();
    }
    return 0;
}
