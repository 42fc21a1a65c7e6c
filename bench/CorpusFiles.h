// The files of the benchmark corpus for the codec benchmarks, read whole in name order.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace sorvel::bench {

// Every regular file below dir (SORVEL_CORPUS=<corpus>/files), sorted by path so that runs compare.
inline std::vector<std::vector<uint8_t>> ReadCorpusFiles(const char* dir) {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// The corpus named by SORVEL_CORPUS, else what standIn() makes (when no corpus was built).
template <class F>
std::vector<std::vector<uint8_t>> CorpusOr(F standIn) {
    if (const char* dir = std::getenv("SORVEL_CORPUS")) return ReadCorpusFiles(dir);
    return standIn();
}

}  // namespace sorvel::bench
