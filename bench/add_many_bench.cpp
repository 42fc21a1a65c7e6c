// Adding a large tree of files: the disk search with the entry of every file (inside an update that is
// then cancelled), and the whole AddFiles with its commit into a new archive. The tree is the directory
// named by SORVEL_ADD_TREE (made by bench/add_many.sh), else a tree of 10,000 empty files made here.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/DidoZovuvora.h"

using namespace sorvel;

namespace {

namespace fs = std::filesystem;

// The tree and a scratch directory for the archives; a tree made here is removed at exit.
struct TBenchTree {
    TBenchTree() {
        scratch = fs::temp_directory_path() / ("sorvel-add-bench-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
        if (const char* given = std::getenv("SORVEL_ADD_TREE")) {
            tree = given;
            return;
        }
        tree = scratch / "tree";
        for (int d = 0; d < 10; ++d) {
            const fs::path dir = tree / ("d" + std::to_string(d));
            fs::create_directories(dir);
            for (int f = 0; f < 1000; ++f) std::ofstream(dir / ("f" + std::to_string(f) + ".txt"));
        }
    }
    ~TBenchTree() {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    fs::path tree;
    fs::path scratch;
};

const TBenchTree& Tree() {
    static const TBenchTree tree;
    return tree;
}

void Prepare(TDidoZovuvora& engine, const std::string& archive) {
    fs::remove(archive);
    engine.SetFileName(archive);
    engine.SetBaseDir(Tree().tree.string());
    engine.SetFileMasks({"*.*"});
    engine.OpenArchive();
}

void BM_AddFilesSearchAndEntry(benchmark::State& state) {
    const std::string archive = (Tree().scratch / "search.kvx").string();
    int64_t items = 0;
    for (auto _ : state) {
        TDidoZovuvora engine;
        Prepare(engine, archive);
        engine.BeginUpdate();
        engine.AddFiles();
        items = engine.DirManager()->Directory().Count();
        engine.CancelUpdate();
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_AddFilesSearchAndEntry)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddFilesWithCommit(benchmark::State& state) {
    const std::string archive = (Tree().scratch / "commit.kvx").string();
    int64_t items = 0;
    for (auto _ : state) {
        TDidoZovuvora engine;
        Prepare(engine, archive);
        engine.Options().SetFlushBuffers(false);  // as zip, which does not sync either
        engine.AddFiles();
        items = engine.DirManager()->Directory().Count();
        engine.CloseArchive();
    }
    state.counters["items"] = double(items);
    state.counters["archive_bytes"] = double(fs::file_size(archive));
}
BENCHMARK(BM_AddFilesWithCommit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
