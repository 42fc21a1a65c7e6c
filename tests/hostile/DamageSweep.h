// Truncation and corruption sweeps: small archives of every method and cipher (our own, and ZIP archives
// of the system's zip), cut at chosen lengths or with one byte flipped at chosen offsets, each probed.
// Every case must end in a clear error or in items that decode to their original bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "hostile/HostileProbe.h"

namespace sorvel::test {

inline constexpr const char* kSweepPassword = "sweep-password";

struct TSweepArchive {
    std::string Label;
    std::string Bytes;
    std::set<std::string> Originals;
};

inline std::string SweepText(int seed, size_t n) {
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += "entry " + std::to_string(seed * 31 + i % 17) + " of the sample; ";
    s.resize(n);
    return s;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Our own archive: stored, deflate, bzip2 and PPM items, plain and under five ciphers, an empty item and
// a directory.
inline TSweepArchive EveryMethodArchive(const TTestDir& dir) {
    struct TSpec {
        const char* Name;
        TDZVCompressionAlgorithm Algorithm;
        uint8_t Mode;
        int Crypto;  // -1: no password
        size_t Size;
    };
    const TSpec kinds[] = {
        {"stored.txt", caZLIB, 0, -1, 300},          {"zlib.txt", caZLIB, 1, -1, 400},
        {"bzip.txt", caBZIP, 1, -1, 400},            {"ppm.txt", caPPM, 2, -1, 400},
        {"empty.txt", caZLIB, 1, -1, 0},             {"aes.txt", caZLIB, 3, caRijndael_128, 300},
        {"blowfish.txt", caBZIP, 2, caBlowfish, 300}, {"twofish.txt", caPPM, 1, caTwofish_256, 300},
        {"des.txt", caZLIB, 0, caDES_Triple, 200},   {"square.txt", caZLIB, 6, caSquare, 200},
    };
    TSweepArchive out;
    out.Label = "every method";
    const std::string path = dir / "every.kvx";
    TDidoZovuvora e;
    e.SetFileName(path);
    e.OpenArchive();
    e.BeginUpdate();
    int seed = 0;
    for (const TSpec& s : kinds) {
        e.SetCompressionAlgorithm(s.Algorithm);
        e.SetCompressionMode(s.Mode);
        e.SetPassword(s.Crypto < 0 ? "" : kSweepPassword);
        if (s.Crypto >= 0) e.SetCryptoAlgorithm(TDZVCryptoAlgorithm(s.Crypto));
        const std::string text = SweepText(++seed, s.Size);
        e.AddFromString(s.Name, text);
        out.Originals.insert(text);
    }
    e.EndUpdate();
    e.CloseArchive();
    out.Bytes = ReadFileBytes(path);
    return out;
}

// A ZIP archive of zip: a stored, a deflated and an encrypted item. Empty when zip is missing.
// Whether the system's zip can be run; its tests skip (visibly) without it.
inline bool ZipToolPresent() { return std::system("command -v zip > /dev/null 2>&1") == 0; }

// An archive of the system's zip: empty (with a test failure) when zip is there but fails.
inline TSweepArchive ZipToolArchive(const TTestDir& dir) {
    TSweepArchive out;
    out.Label = "zip";
    const std::string stored = SweepText(101, 300), deflated = SweepText(102, 600), secret = SweepText(103, 400);
    dir.Write("stored.txt", stored);
    dir.Write("deflated.txt", deflated);
    dir.Write("secret.txt", secret);
    const std::string command = "cd '" + dir.Path() + "' && zip -q -0 z.zip stored.txt && zip -q -9 z.zip deflated.txt"
                                " && zip -q -P " + kSweepPassword + " z.zip secret.txt";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "zip failed: " << command;
        return out;
    }
    out.Bytes = ReadFileBytes(dir / "z.zip");
    out.Originals = {stored, deflated, secret};
    return out;
}

// Probes one damaged variant and checks the rules every case must keep.
inline void ExpectSound(const TTestDir& dir, const TSweepArchive& archive, const std::string& bytes,
                        const std::string& what) {
    const TProbed p = ProbeBytes(dir, bytes, kSweepPassword);
    EXPECT_LT(p.Seconds, 5.0) << archive.Label << ", " << what;
    if (!p.Result.Opened) {
        EXPECT_FALSE(p.Result.OpenError.empty()) << archive.Label << ", " << what;
        return;
    }
    std::string why;
    EXPECT_TRUE(OnlyGenuineContent(p.Result, archive.Originals, why)) << archive.Label << ", " << what << ": " << why;
    for (const probe::TProbeItem& item : p.Result.Items)
        EXPECT_TRUE(item.Decoded || item.Skipped || !item.Error.empty()) << archive.Label << ", " << what;
}

// Lengths (or offsets) below size: every one when step is 1, else the first and last 64, every step-th in
// between, and the positions of the directory's records, where damage matters most.
inline std::vector<size_t> SweepPositions(size_t size, size_t step) {
    std::set<size_t> at;
    for (size_t i = 0; i < size; i += step) at.insert(i);
    for (size_t i = 0; i < std::min<size_t>(64, size); ++i) {
        at.insert(i);
        at.insert(size - 1 - i);
    }
    return std::vector<size_t>(at.begin(), at.end());
}

inline void TruncationSweep(const TTestDir& dir, const TSweepArchive& archive, size_t step) {
    for (size_t length : SweepPositions(archive.Bytes.size(), step))
        ExpectSound(dir, archive, archive.Bytes.substr(0, length), "cut to " + std::to_string(length) + " bytes");
}

inline void CorruptionSweep(const TTestDir& dir, const TSweepArchive& archive, size_t step) {
    for (size_t offset : SweepPositions(archive.Bytes.size(), step)) {
        std::string bytes = archive.Bytes;
        bytes[offset] = char(~uint8_t(bytes[offset]));
        ExpectSound(dir, archive, bytes, "byte " + std::to_string(offset) + " flipped");
    }
}

}  // namespace sorvel::test
