// Throughput of the CRC-32 and of the block codecs on one 1 MiB block of text-like data.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/Crc32.h"

using namespace sorvel;

namespace {

// 1 MiB, the size of the one block that the CRC and every codec measurement work on.
constexpr size_t kBlock = 1 << 20;

// Words drawn by a fixed-seed generator, so every run measures the same bytes.
const std::vector<uint8_t>& TextBlock() {
    // Built once on first use and shared by all the benchmarks.
    static const std::vector<uint8_t> block = [] {
        static const char* const words[] = {
            "the", "of", "and", "a", "to", "in", "archive", "is", "that", "for", "item", "with", "directory",
            "password", "block", "compressed", "stream", "volume", "name", "file", "data", "size", "which",
            "when", "header", "written", "each", "read", "engine", "mode", "level", "cipher", "key"};
        std::minstd_rand rng(20240611);
        std::vector<uint8_t> out;
        // Room beyond kBlock for the last word and its punctuation, which can overrun before the
        // loop checks the size.
        out.reserve(kBlock + 16);
        while (out.size() < kBlock) {
            const std::string w = words[rng() % std::size(words)];
            out.insert(out.end(), w.begin(), w.end());
            const unsigned r = rng() % 16;
            // About one word in sixteen gets a full stop and one in sixteen a comma; a line break
            // comes only after a full stop, one time in four.
            if (r == 0) out.push_back('.');
            if (r == 1) out.push_back(',');
            out.push_back(r == 0 && rng() % 4 == 0 ? '\n' : ' ');
        }
        // Trims the last word's overrun so the block is exactly kBlock bytes.
        out.resize(kBlock);
        return out;
    }();
    return block;
}

void BM_Crc32(benchmark::State& state) {
    const auto& text = TextBlock();
    for (auto _ : state) benchmark::DoNotOptimize(CalcCRC32(0xFFFFFFFFu, text.data(), int64_t(text.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
}
BENCHMARK(BM_Crc32);

void BM_Compress(benchmark::State& state) {
    const auto algorithm = uint8_t(state.range(0));
    const auto mode = uint8_t(state.range(1));
    const auto& text = TextBlock();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // out is reused from pass to pass, and the one left by the last pass gives the ratio.
        if (!CompressBuffer(algorithm, mode, text.data(), int32_t(text.size()), out)) state.SkipWithError("failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
    state.counters["ratio"] = double(out.size()) / double(kBlock);
}

void BM_Decompress(benchmark::State& state) {
    const auto algorithm = uint8_t(state.range(0));
    const auto mode = uint8_t(state.range(1));
    const auto& text = TextBlock();
    std::vector<uint8_t> block;
    // Compressed once before the timed loop, so only decompression is timed.
    if (!CompressBuffer(algorithm, mode, text.data(), int32_t(text.size()), block)) state.SkipWithError("failed");
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Set each pass to the expected plain size before it is handed to DecompressBuffer.
        int32_t size = int32_t(kBlock);
        if (!DecompressBuffer(algorithm, block.data(), int32_t(block.size()), out, size))
            state.SkipWithError("failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));  // measured on the plain side
}

void CodecArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"algorithm", "mode"});
    // Two algorithms at modes 1, 6 and 9 give six runs for each benchmark that applies this.
    for (int algorithm : {caZLIB, caBZIP})
        for (int mode : {1, 6, 9}) b->Args({algorithm, mode});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Compress)->Apply(CodecArgs);
BENCHMARK(BM_Decompress)->Apply(CodecArgs);

}  // namespace
