#include "coding/cipher/3TDES.h"

#include <utility>

#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

// The block as three lanes of two big-endian words: w[0..1] lane 0, w[2..3] lane 1, w[4..5] lane 2.
// The exchanged little-endian words W1 and W2 are bytes 4..7 and 8..11, i.e. w[1] and w[2].
struct TLanes {
    uint32_t w[6];
    explicit TLanes(const uint8_t* b) { for (int i = 0; i < 6; ++i) w[i] = LoadBE32(b + 4 * i); }
    void Store(uint8_t* b) const { for (int i = 0; i < 6; ++i) StoreBE32(b + 4 * i, w[i]); }
    void Exchange() { std::swap(w[1], w[2]); }
};

}  // namespace

void TCipher_3TDES::EncryptBlock(uint8_t* Block) const {
    TLanes x(Block);
    for (int lane = 0; lane < 3; ++lane) Crypt(Schedule(0), x.w[2 * lane], x.w[2 * lane + 1]);
    x.Exchange();
    for (int lane = 0; lane < 3; ++lane) Crypt(Schedule(1), x.w[2 * lane], x.w[2 * lane + 1]);
    x.Exchange();
    for (int lane = 0; lane < 3; ++lane) Crypt(Schedule(2), x.w[2 * lane], x.w[2 * lane + 1]);
    x.Store(Block);
}

void TCipher_3TDES::DecryptBlock(uint8_t* Block) const {
    TLanes x(Block);
    for (int lane = 0; lane < 3; ++lane) Crypt(Schedule(3), x.w[2 * lane], x.w[2 * lane + 1]);
    x.Exchange();
    for (int lane = 0; lane < 3; ++lane) Crypt(Schedule(4), x.w[2 * lane], x.w[2 * lane + 1]);
    x.Exchange();
    for (int lane = 0; lane < 3; ++lane) Crypt(Schedule(5), x.w[2 * lane], x.w[2 * lane + 1]);
    x.Store(Block);
}

}  // namespace sorvel
