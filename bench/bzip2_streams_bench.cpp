// What coding a tree file by file costs libbz2 against coding the same bytes as one stream cut into
// 900,000-byte pieces (the way a parallel bzip2 tool codes a tar): the CPU floor of bzip2 mode 9 with any
// number of threads. Also the kept libbz2 memory of a codec context against a fresh one per block.
// The data are the files of the benchmark corpus (SORVEL_CORPUS=<corpus>/files), else generated text
// files of 2 to 200 kB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/CorpusFiles.h"
#include "coding/Compression.h"

using namespace sorvel;

namespace {


constexpr uint8_t kMode = 9;
constexpr size_t kPiece = 900000;

const std::vector<std::vector<uint8_t>>& Files() {
    static const std::vector<std::vector<uint8_t>> files = sorvel::bench::CorpusOr([] {
        std::vector<std::vector<uint8_t>> out;
        static const char* const words[] = {"archive", "block", "the", "of", "password", "item", "and",
                                            "directory", "stream", "volume", "a", "compressed", "name"};
        std::minstd_rand rng(20261213);
        for (int f = 0; f < 100; ++f) {
            std::vector<uint8_t> file;
            const size_t size = 2000 + rng() % 200000;
            while (file.size() < size) {
                const std::string w = words[rng() % std::size(words)];
                file.insert(file.end(), w.begin(), w.end());
                file.push_back(rng() % 11 == 0 ? '\n' : ' ');
            }
            out.push_back(std::move(file));
        }
        return out;
    });
    return files;
}

size_t TotalBytes() {
    size_t n = 0;
    for (const auto& f : Files()) n += f.size();
    return n;
}

// Every file cut into blocks of the mode's block size, each block its own stream, as an archive stores them.
void BM_FileByFile(benchmark::State& state) {
    const bool kept = state.range(0) != 0;
    const size_t block = CompressionBlockSize(kMode);
    TCodecContext context;
    std::vector<uint8_t> out;
    size_t streams = 0;
    for (auto _ : state) {
        streams = 0;
        for (const auto& f : Files())
            for (size_t at = 0; at < f.size(); at += block, ++streams) {
                const int32_t n = int32_t(std::min(block, f.size() - at));
                const bool ok = kept ? context.Compress(caBZIP, kMode, f.data() + at, n, out)
                                     : CompressBuffer(caBZIP, kMode, f.data() + at, n, out);
                if (!ok) state.SkipWithError("compression failed");
                benchmark::DoNotOptimize(out.data());
            }
    }
    state.counters["streams"] = double(streams);
    state.SetBytesProcessed(int64_t(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_FileByFile)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The files one after another (no tar headers), cut into 900,000-byte pieces.
void BM_JoinedInPieces(benchmark::State& state) {
    std::vector<uint8_t> joined;
    for (const auto& f : Files()) joined.insert(joined.end(), f.begin(), f.end());
    TCodecContext context;
    std::vector<uint8_t> out;
    size_t streams = 0;
    for (auto _ : state) {
        streams = 0;
        for (size_t at = 0; at < joined.size(); at += kPiece, ++streams) {
            if (!context.Compress(caBZIP, kMode, joined.data() + at, int32_t(std::min(kPiece, joined.size() - at)), out))
                state.SkipWithError("compression failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["streams"] = double(streams);
    state.SetBytesProcessed(int64_t(state.iterations() * joined.size()));
}
BENCHMARK(BM_JoinedInPieces)->Unit(benchmark::kMillisecond);

}  // namespace
