/*
 * Triple-DES encryption and decryption of one 8-byte block. SetupKey expands each 8-byte part of
 * the key into an encryption schedule and a decryption DES schedule. Each block call then runs
 * three sets of sixteen rounds between a single initial permutation and a single final
 * permutation.
 */
#include "coding/cipher/3DES.h"

#include <cstring>

#include "coding/SecureWipe.h"
#include "platform/ByteOrder.h"

namespace sorvel {

void TCipher_3DES::SetupKey(const uint8_t* Key, int32_t Size) {
    uint8_t key[24] = {};
    if (Size > 0) std::memcpy(key, Key, size_t(Size));
    uint32_t* w = ContextWords();
    MakeSchedules(key, w + 0 * kScheduleWords, w + 5 * kScheduleWords);
    // K2's encryption schedule goes to slot 4 and its decryption schedule to slot 1, so
    // EncryptBlock walks slots 0, 1, 2 and DecryptBlock walks slots 3, 4, 5.
    MakeSchedules(key + 8, w + 4 * kScheduleWords, w + 1 * kScheduleWords);
    MakeSchedules(key + 16, w + 2 * kScheduleWords, w + 3 * kScheduleWords);
    SecureZero(key, sizeof(key));
}

void TCipher_3DES::EncryptBlock(uint8_t* Block) const {
    uint32_t l = LoadBE32(Block), r = LoadBE32(Block + 4);
    // The final permutation of one DES step and the initial one of the next cancel out.
    InitialPermutation(l, r);
    Rounds(Schedule(0), l, r);
    Rounds(Schedule(1), l, r);
    Rounds(Schedule(2), l, r);
    FinalPermutation(l, r);
    StoreBE32(Block, l);
    StoreBE32(Block + 4, r);
}

void TCipher_3DES::DecryptBlock(uint8_t* Block) const {
    uint32_t l = LoadBE32(Block), r = LoadBE32(Block + 4);
    InitialPermutation(l, r);
    Rounds(Schedule(3), l, r);
    Rounds(Schedule(4), l, r);
    Rounds(Schedule(5), l, r);
    FinalPermutation(l, r);
    StoreBE32(Block, l);
    StoreBE32(Block + 4, r);
}

}  // namespace sorvel
