// The truncation point of a commit over crafted directories: 80,000 items that each reach into the next
// (every step back used to restart the whole scan), the same in reverse order, and a sound archive.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/TruncationPoint.h"
#include "format/FormatConstants.h"

namespace {

using namespace sorvel;

enum TLayout { lyChain, lyReversed, lySound };

TDZVDirArray Crafted(int32_t n, TLayout layout) {
    TDZVDirArray a;
    for (int32_t i = 0; i < n; ++i) {
        TDirItem item;
        item.FileName = "f";
        item.FileNameLength = 1;
        const int32_t slot = layout == lyReversed ? n - 1 - i : i;
        item.SetLocalHeaderOffset64(uint64_t(slot) * 100);
        item.CompressedSize = layout == lySound ? 50 : 80;  // 31 + 80 bytes from every 100: into the next
        a.Add(item);
    }
    return a;
}

void BM_TruncationPoint(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const TDZVDirArray snap = Crafted(n, TLayout(state.range(1)));
    for (auto _ : state) {
        int32_t first = n;  // an append: only the directory is rewritten, unless an item reaches into it
        benchmark::DoNotOptimize(TruncationPoint(snap, first, int64_t(n) * 100, 0));
        benchmark::DoNotOptimize(first);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TruncationPoint)
    ->ArgsProduct({{80000}, {lyChain, lyReversed, lySound}})
    ->ArgNames({"items", "layout"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
