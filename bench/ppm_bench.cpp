// PPM codec throughput at modes 1, 6 and 9 on one 1 MiB block of deterministic English-like text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "coding/ppm/PpmCodec.h"

namespace {

// 1 << 20 is 1,048,576 bytes, and every benchmark run uses this same block.
constexpr size_t kBlockSize = 1 << 20;
// Both tables are indexed by mode 0 to 9; the modes benchmarked, 1, 6 and 9, use order 2, 8 and 16
// with 2, 25 and 100 MB of memory.
constexpr int kOrder[10] = {0, 2, 3, 4, 5, 7, 8, 10, 13, 16};
constexpr int kMemoryMB[10] = {0, 2, 3, 7, 16, 22, 25, 40, 100, 100};

// Words drawn by a fixed linear congruential generator, with sentence ends and line breaks.
const std::vector<uint8_t>& TextBlock() {
    // The function-local static is built once, on first use, and then shared by every benchmark
    // and repetition.
    static const std::vector<uint8_t> block = [] {
        static const char* const kWords[] = {
            "the", "archive", "holds", "every", "file", "in", "blocks", "of", "compressed", "data", "and", "each",
            "block", "is", "encrypted", "with", "a", "password", "before", "it", "reaches", "the", "disk", "so",
            "that", "nobody", "without", "key", "can", "read", "names", "or", "contents", "model", "predicts",
            "next", "symbol", "from", "context", "longer", "contexts", "give", "better", "guesses", "when"};
        constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];
        uint32_t state = 12345;
        // The fixed seed makes the text identical on every run; the shift by 16 keeps the upper
        // bits of the 32-bit state, which wraps on overflow.
        auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
        std::string s;
        while (s.size() < kBlockSize) {
            s += kWords[next() % kWordCount];
            // Out of 16 values, one ends a line, one ends a sentence, one adds a comma, and the
            // other 13 add a plain space.
            const uint32_t r = next() % 16;
            s += r == 0 ? ".\n" : r == 1 ? ". " : r == 2 ? ", " : " ";
        }
        // The loop overshoots by up to one word and its separator, so the text is cut to exactly
        // kBlockSize bytes.
        return std::vector<uint8_t>(s.begin(), s.begin() + kBlockSize);
    }();
    return block;
}

void BM_PpmCompress(benchmark::State& state) {
    const int mode = int(state.range(0));
    const auto& in = TextBlock();
    // For the 1 MiB block this is 1,048,576 + 52,428 + 50 = 1,101,054 bytes of room for the
    // output.
    std::vector<uint8_t> out(in.size() + in.size() / 20 + 50);
    sorvel::TPpmCodec codec;
    // Declared outside the loop so the last compressed size remains for the ratio counter.
    int32_t n = 0;
    for (auto _ : state) {
        n = codec.Compress(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), kMemoryMB[mode],
                           kOrder[mode]);
        benchmark::DoNotOptimize(n);
    }
    // Throughput counts input bytes, so the reported rate is uncompressed bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    // Compressed size over input size; for example, 300,000 bytes out gives about 0.29.
    state.counters["ratio"] = double(n) / double(in.size());
}

void BM_PpmDecompress(benchmark::State& state) {
    const int mode = int(state.range(0));
    const auto& in = TextBlock();
    std::vector<uint8_t> packed(in.size() + in.size() / 20 + 50);
    sorvel::TPpmCodec codec;
    // Compressed once, outside the timed loop and with the same mode parameters, so only
    // decompression is measured.
    const int32_t n = codec.Compress(in.data(), int32_t(in.size()), packed.data(), int32_t(packed.size()),
                                     kMemoryMB[mode], kOrder[mode]);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        const int32_t m = codec.Decompress(packed.data(), n, out.data(), int32_t(out.size()));
        // Any output length other than the original marks the run as failed.
        if (m != int32_t(in.size())) state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

}  // namespace

// Each Arg reaches the function as state.range(0), the mode.
BENCHMARK(BM_PpmCompress)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpmDecompress)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
