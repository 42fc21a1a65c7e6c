// An archive of another format is read through its own item kind by the ordinary extraction run: with worker
// threads it gives the same bytes and events as with none (nothing of it is decoded ahead), a cancel inside an
// entry leaves no file and the archive's reader ready for the next run, and a decode asked for from a
// progress event of another (which would move the one reader under it) is refused without harm to the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "engine/TarWriter.h"
#include "format/Errors.h"
#include "platform/Stream.h"
#include "platform/TestDir.h"

using namespace sorvel;
using namespace sorvel::test;
namespace fs = std::filesystem;

namespace {

using TTree = std::map<std::string, std::string>;  // name -> a file's bytes, or "-> " and a link's text

std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return s;
}

// Many small entries in a folder, an entry of several of the reader's pieces, a hard link to it and a
// symbolic link, and one more file behind them.
struct TSample {
    std::vector<TTarEntry> Entries;
    TTree Expected;
    TSample() {
        Entries.push_back(Folder("d/"));
        for (unsigned i = 0; i < 200; ++i) {
            const std::string name = "d/f" + std::to_string(i) + ".bin";
            Entries.push_back(File(name, Bytes(i * 7919 % 5000, i)));
            Expected[name] = Entries.back().Data;
        }
        Entries.push_back(File("big.bin", Bytes(700 * 1024, 999)));
        Expected["big.bin"] = Entries.back().Data;
        Entries.push_back(HardLink("d/copy.bin", "big.bin"));
        Expected["d/copy.bin"] = Expected["big.bin"];
        Entries.push_back(Symlink("d/link", "../big.bin"));
        Expected["d/link"] = "-> ../big.bin";
        Entries.push_back(File("tail.txt", "the last entry\n"));
        Expected["tail.txt"] = Entries.back().Data;
    }
};

TTree ReadTree(const fs::path& root) {
    TTree tree;
    if (!fs::exists(root)) return tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        if (it->is_symlink()) {
            tree[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return tree;
}

// The names whose content differs from Expected, or is missing or extra: empty when the trees are equal.
std::vector<std::string> Differences(const TTree& Got, const TTree& Expected) {
    std::vector<std::string> names;
    for (const auto& [name, data] : Expected)
        if (!Got.count(name) || Got.at(name) != data) names.push_back(name);
    for (const auto& [name, data] : Got)
        if (!Expected.count(name)) names.push_back("extra " + name);
    return names;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ForeignItemKind : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(Archive(), std::ios::binary) << Tar(m_sample.Entries);
        m_engine.SetFileName(Archive());
        m_engine.OpenArchive();
        m_engine.SetFileMasks({"*"});
        m_engine.Options().SetRecurse(true);
        m_engine.OnProcessFileFailure = [this](TBaseArchiver&, const std::string& name, TDZVProcessOperation, int,
                                               int, const std::string& message, TDZVAction& action) {
            Failures.push_back(name + ": " + message);
            action = fxaIgnore;
        };
    }

    std::string Archive() const { return m_dir / "sample.tar"; }
    fs::path Out(const std::string& name) const { return fs::path(m_dir / name); }
    const TTree& Expected() const { return m_sample.Expected; }

    // Extracts every item below out/Name; the file events are logged, OnFile may answer them.
    std::vector<std::string> Extract(const std::string& Name, uint32_t Threads,
                                     const std::function<void(const std::string&, double, TDZVProgressPhase, bool&)>&
                                         OnFile = {}) {
        std::vector<std::string> events;
        m_engine.SetThreads(Threads);
        m_engine.OnFileProgress = [&](TBaseArchiver&, const std::string& file, double progress, TDZVProcessOperation,
                                      TDZVProgressPhase phase, bool& cancel) {
            events.push_back(file + " " + std::to_string(int(phase)) + " " + std::to_string(progress));
            if (OnFile) OnFile(file, progress, phase, cancel);
        };
        fs::create_directories(Out(Name));
        m_engine.SetBaseDir(Out(Name).string());
        m_engine.ExtractFiles();
        m_engine.OnFileProgress = nullptr;
        return events;
    }

    TDidoZovuvora m_engine;
    std::vector<std::string> Failures;

private:
    TTestDir m_dir;
    TSample m_sample;
};

TEST_F(ForeignItemKind, TwoThreadsGiveEveryEntryAndTheSameEvents) {
    ASSERT_EQ(m_engine.ForeignKind(), "tar");
    const std::vector<std::string> one = Extract("one", 1);
    // Opened again: a hard link's data kept from the first run would spare the second its progress events.
    m_engine.OpenArchive();
    const std::vector<std::string> two = Extract("two", 2);
    EXPECT_TRUE(Failures.empty()) << Failures.front();
    EXPECT_EQ(Differences(ReadTree(Out("one")), Expected()), std::vector<std::string>{});
    EXPECT_EQ(Differences(ReadTree(Out("two")), Expected()), std::vector<std::string>{});
    for (size_t i = 0; i < std::min(one.size(), two.size()); ++i) ASSERT_EQ(one[i], two[i]) << "event " << i;
    EXPECT_EQ(one.size(), two.size());
}

TEST_F(ForeignItemKind, CancelInsideAnEntryLeavesNoFileAndTheReaderReady) {
    Extract("cancelled", 2, [](const std::string& file, double progress, TDZVProgressPhase phase, bool& cancel) {
        if (EndsWith(file, "big.bin") && phase == ppProcess && progress > 0) cancel = true;
    });
    // The entries before it are there, nothing of it or after it (no temporary file either).
    TTree before;
    for (const auto& [name, data] : Expected())
        if (name.rfind("d/f", 0) == 0) before[name] = data;
    EXPECT_EQ(Differences(ReadTree(Out("cancelled")), before), std::vector<std::string>{});
    // The same open archive reads on from its start.
    Extract("again", 2);
    EXPECT_EQ(Differences(ReadTree(Out("again")), Expected()), std::vector<std::string>{});
    EXPECT_TRUE(Failures.empty()) << Failures.front();
}

TEST_F(ForeignItemKind, DecodeFromAProgressEventOfAnotherIsRefused) {
    int tail = -1;
    TDZVArchiveItem found;
    ASSERT_TRUE(m_engine.FindFirst("tail.txt", found, kSearchAllItems));
    tail = found.Handle.Index;
    int refused = 0;
    Extract("out", 1, [&](const std::string& file, double progress, TDZVProgressPhase phase, bool&) {
        if (!EndsWith(file, "big.bin") || phase != ppProcess || progress <= 0) return;
        TMemoryStream inner;
        try {
            m_engine.ExtractItemToStream(tail, inner);
        } catch (const EDZVException& e) {
            if (e.NativeError() == int(TNativeError::BadData)) ++refused;
        }
    });
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Differences(ReadTree(Out("out")), Expected()), std::vector<std::string>{});
    // Outside a decode the same item reads as it should.
    TMemoryStream text;
    m_engine.ExtractItemToStream(tail, text);
    EXPECT_EQ(std::string(text.Data().begin(), text.Data().end()), Expected().at("tail.txt"));
}

}  // namespace
