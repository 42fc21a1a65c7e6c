// Throughput of EncryptBuffer per crypto algorithm code on one 1 MiB block (key set-up included, as in the
// engine, which pays it once per block).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "coding/Encryption.h"

namespace {

// Labels indexed by the algorithm code, so the eight entries must follow the codes 0 to 7 that
// DenseRange supplies.
constexpr const char* kNames[8] = {"Rijndael 128", "Rijndael 256", "DES Single", "DES Triple",
                                   "Blowfish",     "Twofish 128",  "Twofish 256", "Square"};

void BM_EncryptBuffer(benchmark::State& state) {
    const auto code = uint8_t(state.range(0));
    std::vector<uint8_t> block(1 << 20);
    // A fixed but varying byte pattern: each byte is bits 24 to 31 of i times the constant.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 2654435761u >> 24);
    for (auto _ : state) {
        // The block is encrypted in place, so each pass after the first works on the previous
        // pass's output.
        if (!sorvel::EncryptBuffer(code, block.data(), int32_t(block.size()), "bench password"))
            state.SkipWithError("EncryptBuffer failed");
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
    state.SetLabel(kNames[code]);
}

void BM_DecryptBuffer(benchmark::State& state) {
    const auto code = uint8_t(state.range(0));
    // Decryption runs over a block of one repeated byte; only the time counts, and the output is
    // never checked.
    std::vector<uint8_t> block(1 << 20, 0x5A);
    for (auto _ : state) {
        if (!sorvel::DecryptBuffer(code, block.data(), int32_t(block.size()), "bench password"))
            state.SkipWithError("DecryptBuffer failed");
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
    state.SetLabel(kNames[code]);
}

}  // namespace

// One run per algorithm code from 0 to 7, for both directions.
BENCHMARK(BM_EncryptBuffer)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
