#include "platform/NewFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDir.h"

using namespace sorvel;
using sorvel::test::TTestDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// What has the name before a new file is placed, whether it may be replaced, and what is there afterwards:
// the new file has no name until then, a link is replaced itself or left alone, never written through.
TEST(NewFile, IsNamelessUntilPlacedAndNeverWritesThroughALink) {
    struct TCase {
        const char* before;  // "" nothing, "file", "link" (to the victim), "dangling"
        bool replace;
        int result;
        bool ours;  // the name holds the new file afterwards
    };
    const TCase cases[] = {{"", false, 0, true},          {"", true, 0, true},
                           {"file", false, EEXIST, false}, {"file", true, 0, true},
                           {"link", false, EEXIST, false}, {"link", true, 0, true},
                           {"dangling", false, EEXIST, false}, {"dangling", true, 0, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.replace ? " replace" : " keep"));
        TTestDir dir;
        const fs::path name = dir / "new.kvx";
        std::ofstream(dir / "victim") << "victim";
        if (std::string(c.before) == "file") std::ofstream(name) << "old";
        if (std::string(c.before) == "link") fs::create_symlink(dir / "victim", name);
        if (std::string(c.before) == "dangling") fs::create_symlink(dir / "elsewhere", name);
        const auto before = Entries(dir.Path());
        {
            TNewFile file(name.string());
            TFileStream out = file.Open(name.string(), fm::CreateNew);
            out.WriteBuffer("new", 3);
            out.Close();
            EXPECT_EQ(Entries(dir.Path()), before);  // nothing has appeared while it was written
            EXPECT_EQ(file.Place(name.string(), c.replace), c.result);
        }
        EXPECT_EQ(Content(dir / "victim"), "victim");
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
        if (c.ours) {
            EXPECT_FALSE(fs::is_symlink(name));
            EXPECT_EQ(Content(name), "new");
            struct stat st {};
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            const mode_t mask = ::umask(0);
            ::umask(mask);
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        }
        EXPECT_EQ(Entries(dir.Path()).size(), before.size() + (std::string(c.before).empty() ? 1 : 0));
    }
}

// A file not placed leaves nothing behind.
TEST(NewFile, NotPlacedLeavesNothing) {
    TTestDir dir;
    {
        TNewFile file(dir / "a.kvx");
        TFileStream out = file.Open("a.kvx", fm::CreateNew);
        out.WriteBuffer("data", 4);
    }
    EXPECT_TRUE(Entries(dir.Path()).empty());
}
