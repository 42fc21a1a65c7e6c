// WinZip AES: a rewound cipher gives the same key stream and code as a fresh one, in any piece sizes.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "coding/ZipAes.h"

namespace sorvel {
namespace {

TEST(ZipAes, RewindGivesTheStreamAndCodeOfAFreshStartInAnyPieces) {
    const uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<uint8_t> plain(5000);
    std::iota(plain.begin(), plain.end(), uint8_t(7));
    for (uint8_t strength : {uint8_t(1), uint8_t(2), uint8_t(3)}) {
        TZipAes fresh;
        uint8_t verifier[kZipAesVerifierSize];
        fresh.Init("pw", strength, salt, verifier);
        std::vector<uint8_t> whole = plain;
        fresh.Encrypt(whole.data(), whole.size());
        uint8_t code[kZipAesCodeSize];
        fresh.Code(code);
        // Pieces that start and end inside blocks, and a run of many whole blocks.
        for (size_t piece : {size_t(1), size_t(15), size_t(17), size_t(1000), size_t(4096)}) {
            fresh.Rewind();
            std::vector<uint8_t> again = plain;
            for (size_t at = 0; at < again.size(); at += piece)
                fresh.Encrypt(again.data() + at, std::min(piece, again.size() - at));
            uint8_t againCode[kZipAesCodeSize];
            fresh.Code(againCode);
            EXPECT_EQ(again, whole) << int(strength) << " " << piece;
            EXPECT_EQ(std::vector<uint8_t>(againCode, againCode + sizeof againCode),
                      std::vector<uint8_t>(code, code + sizeof code));
            fresh.Rewind();
            for (size_t at = 0; at < again.size(); at += piece)
                fresh.DecryptChecked(again.data() + at, std::min(piece, again.size() - at));
            EXPECT_EQ(again, plain) << int(strength) << " " << piece;
        }
    }
}

}  // namespace
}  // namespace sorvel
