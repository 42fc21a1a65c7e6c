// zlib against libdeflate on whole blocks, and the CRC-32 routines: the measurements behind the choice of
// libdeflate for native deflate blocks and for CalcCRC32. The data are the files of the benchmark corpus
// cut into blocks of the mode's block size (SORVEL_CORPUS=<corpus>/files), else 8 MiB of generated text.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "coding/BlockBuffer.h"
#include "bench/CorpusFiles.h"
#include "coding/Compression.h"
#include "coding/Crc32.h"
#include "coding/LibdeflateBlock.h"
#include "coding/ZlibBlock.h"

using namespace sorvel;

namespace {


const std::vector<std::vector<uint8_t>>& CorpusFiles() {
    // The corpus files, or else one file of at least 8 MiB built from the words by a fixed-seed
    // generator.
    static const std::vector<std::vector<uint8_t>> files = sorvel::bench::CorpusOr([] {
        std::vector<std::vector<uint8_t>> out;
        static const char* const words[] = {"archive ", "block ", "the ", "of ", "password ", "item ", "and\n",
                                            "directory ", "stream ", "volume ", "a ", "compressed ", "name "};
        std::minstd_rand rng(12);
        std::vector<uint8_t> text;
        // The loop stops at the first word that brings the text to 8 MiB or more, so the last word
        // can go past that size.
        while (text.size() < (8u << 20)) {
            const std::string w = words[rng() % std::size(words)];
            text.insert(text.end(), w.begin(), w.end());
        }
        out.push_back(std::move(text));
        return out;
    });
    return files;
}

struct TBlocks {
    // Plain holds the blocks in corpus order; Bytes is their total size.
    std::vector<std::vector<uint8_t>> Plain;
    size_t Bytes = 0;
};

const TBlocks& BlocksFor(uint8_t mode) {
    // One cache per mode, filled on the first call for that mode; mode must be below 10 to index
    // it.
    static TBlocks byMode[10];
    TBlocks& b = byMode[mode];
    if (b.Plain.empty()) {
        const uint32_t size = CompressionBlockSize(mode);
        for (const auto& f : CorpusFiles())
            for (size_t at = 0; at < f.size(); at += size) {
                const size_t n = std::min<size_t>(size, f.size() - at);
                b.Plain.emplace_back(f.begin() + long(at), f.begin() + long(at + n));
                b.Bytes += n;
            }
    }
    return b;
}

enum TLibrary { kZlib = 0, kLibdeflate = 1 };

void BM_DeflateBlocks(benchmark::State& state) {
    const auto library = TLibrary(state.range(0));
    const auto mode = uint8_t(state.range(1));
    const TBlocks& blocks = BlocksFor(mode);
    TLibdeflateBlock fast;
    std::vector<uint8_t> out;
    size_t stored = 0;
    for (auto _ : state) {
        // Reset each pass, so the counters show one pass's compressed total rather than a sum over
        // all passes.
        stored = 0;
        for (const auto& p : blocks.Plain) {
            // CompressStartSize gives zlib a first output size taken from the plain size; the
            // libdeflate call is given no such size.
            if (library == kZlib) DeflateBlock(mode, p, out, CompressStartSize(p.size()));
            else fast.Compress(mode, p, out);
            stored += out.size();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blocks.Bytes));
    state.counters["stored"] = double(stored);
    state.counters["ratio"] = double(stored) / double(blocks.Bytes);
}

void BM_InflateBlocks(benchmark::State& state) {
    const auto library = TLibrary(state.range(0));
    const auto mode = uint8_t(state.range(1));
    const TBlocks& blocks = BlocksFor(mode);
    std::vector<std::vector<uint8_t>> stored;
    for (const auto& p : blocks.Plain) {  // the same zlib streams for both readers
        stored.emplace_back();
        DeflateBlock(mode, p, stored.back(), CompressStartSize(p.size()));
    }
    TLibdeflateBlock fast;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        for (size_t i = 0; i < stored.size(); ++i) {
            // Sizing comes from each block's stored size and its known plain size, and is the same
            // for both readers.
            const TDecompressSizing sizing = DecompressSizing(stored[i].size(), blocks.Plain[i].size());
            const bool ok = library == kZlib ? InflateBlock(stored[i], sizing, out) : fast.Decompress(stored[i], sizing, out);
            // A failed decode, or a size other than the block's original size, marks the run as
            // failed.
            if (!ok || out.size() != blocks.Plain[i].size()) state.SkipWithError("a block did not come back");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blocks.Bytes));
}

void LibraryAndMode(benchmark::internal::Benchmark* b) {
    b->ArgNames({"libdeflate", "mode"});
    // The mode is the outer loop, so the zlib and libdeflate runs of each mode sit next to each
    // other in the output.
    for (int mode : {1, 6, 9})
        for (int library : {kZlib, kLibdeflate}) b->Args({library, mode});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DeflateBlocks)->Apply(LibraryAndMode);
BENCHMARK(BM_InflateBlocks)->Apply(LibraryAndMode);

// One small block coded again and again with state kept between blocks, as for a tree of small files:
// zlib's stream reset against libdeflate's table set-up. Below the crossover the dispatch takes zlib.
void BM_SmallBlocks(benchmark::State& state) {
    const auto library = TLibrary(state.range(0));
    const size_t size = size_t(state.range(1));
    const auto& text = CorpusFiles().front();
    // The first corpus file cut to the requested size; a shorter file gives a shorter block, and
    // SetBytesProcessed uses that real length.
    const std::span<const uint8_t> block(text.data(), std::min(size, text.size()));
    TLibdeflateBlock fast;
    TSmallBlockDeflater small;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Both sides code at level 6, and the same deflater and context objects are kept across
        // all passes.
        if (library == kZlib) small.Compress(6, block, out, CompressStartSize(block.size()));
        else fast.Compress(6, block, out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
    state.counters["stored"] = double(out.size());
}
// Two libraries times six sizes give twelve runs.
BENCHMARK(BM_SmallBlocks)->ArgNames({"libdeflate", "size"})->ArgsProduct({{kZlib, kLibdeflate}, {64, 256, 384, 512, 1024, 4096}});

enum TCrcRoutine { kTable = 0, kZlibCrc = 1, kCalcCrc = 2 };

void BM_Crc32Routines(benchmark::State& state) {
    const auto routine = TCrcRoutine(state.range(0));
    const auto& plain = BlocksFor(6).Plain;
    // The largest mode 6 block, so that every routine is timed on the same bytes.
    const auto& block = *std::max_element(plain.begin(), plain.end(), [](auto& a, auto& b) { return a.size() < b.size(); });
    uint32_t crc = 0;
    for (auto _ : state) {
        if (routine == kTable) crc = CalcCRC32Table(0xFFFFFFFFu, block.data(), int64_t(block.size()));
        else if (routine == kZlibCrc) crc = uint32_t(crc32(0, block.data(), uInt(block.size())));
        else crc = CalcCRC32(0xFFFFFFFFu, block.data(), int64_t(block.size()));
        // Keeps the result in use, so the compiler cannot drop the call.
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
    state.SetLabel(routine == kTable ? "table" : routine == kZlibCrc ? "zlib crc32" : "CalcCRC32 (libdeflate)");
}
BENCHMARK(BM_Crc32Routines)->Arg(kTable)->Arg(kZlibCrc)->Arg(kCalcCrc);

}  // namespace
