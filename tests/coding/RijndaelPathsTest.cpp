// The AES-instruction path and the table path of TCipher_Rijndael against the known answers and
// against each other.
#include <gtest/gtest.h>

#include <random>

#include "KnownAnswers.h"
#include "coding/hash/RipeMD128.h"
#include "coding/hash/RipeMD256.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Both paths where the processor has the instructions; the table path alone where it has not.
std::vector<bool> Paths() {
    // The table path always runs and comes first; the instruction path is added only when the
    // processor reports it.
    if (TCipher_Rijndael::HardwareAvailable()) return {false, true};
    return {false};
}

// Builds a cipher, forces the chosen path, checks that the choice took effect and keys it with the
// given bytes.
std::unique_ptr<TCipher_Rijndael> Keyed(bool hardware, const std::vector<uint8_t>& key) {
    auto c = std::make_unique<TCipher_Rijndael>();
    c->SetHardware(hardware);
    EXPECT_EQ(c->Hardware(), hardware);
    c->Init(key.data(), int32_t(key.size()), nullptr);
    return c;
}

// Keeps rows whose first field names the class, and also rows whose first field is code "0" or
// "1", which the EncryptBuffer test reads.
std::vector<TVectorRow> RijndaelRows(const std::string& file) {
    std::vector<TVectorRow> rows;
    for (auto& r : ReadVectors(file))
        if (r.Fields[0] == "TCipher_Rijndael" || r.Fields[0] == "0" || r.Fields[0] == "1") rows.push_back(r);
    return rows;
}

}  // namespace

TEST(RijndaelPaths, DefaultFollowsTheProcessor) {
    TCipher_Rijndael c;
    EXPECT_EQ(c.Hardware(), TCipher_Rijndael::HardwareAvailable());
}

TEST(RijndaelPaths, BlockKnownAnswersOnEveryPath) {
    const auto rows = RijndaelRows("cipher_ecb_vectors.txt");
    // At least four rows are required, so an empty or wrongly filtered file cannot pass unnoticed.
    ASSERT_GE(rows.size(), 4u);
    for (bool hardware : Paths())
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.File << ":" << row.Line << " hardware " << hardware);
            auto c = Keyed(hardware, Hex(row.Fields[1]));
            auto block = Hex(row.Fields[2]);
            // Encrypting and then decrypting the block in place must give the ciphertext and then
            // the original block again.
            c->EncryptBlock(block.data());
            EXPECT_EQ(block, Hex(row.Fields[3]));
            c->DecryptBlock(block.data());
            EXPECT_EQ(block, Hex(row.Fields[2]));
        }
}

TEST(RijndaelPaths, ChainedAndPasswordKnownAnswersOnEveryPath) {
    for (bool hardware : Paths()) {
        SCOPED_TRACE(hardware);
        for (const auto& row : RijndaelRows("cipher_named_key_vectors.txt")) {
            // The key is the field's text itself, not hex, unlike the data fields.
            auto c = Keyed(hardware, Bytes(row.Fields[0]));
            std::vector<uint8_t> buf = Hex(row.Fields[1]);
            // In place over the whole buffer, so chaining across blocks is covered, not just
            // single blocks.
            c->EncryptBytes(buf.data(), buf.data(), int32_t(buf.size()));
            EXPECT_EQ(buf, Hex(row.Fields[2]));
        }
        // EncryptBuffer's set-up by hand: codes 0 and 1 differ only in the hash that makes the key.
        for (const auto& row : RijndaelRows("encrypt_buffer_vectors.txt")) {
            TCipher_Rijndael c;
            c.SetHardware(hardware);
            // Code "0" makes the key with RipeMD128 and any other code with RipeMD256; nothing
            // else differs between the rows.
            c.SetHashClass(row.Fields[0] == "0" ? &THash_RipeMD128::Create : &THash_RipeMD256::Create);
            const auto pw = Hex(row.Fields[1]);
            // InitKey gets the password bytes and the cipher's own IV buffer.
            c.InitKey(std::string(pw.begin(), pw.end()), c.IV().data());
            std::vector<uint8_t> buf = Hex(row.Fields[2]);
            c.EncryptBytes(buf.data(), buf.data(), int32_t(buf.size()));
            EXPECT_EQ(buf, Hex(row.Fields[3])) << "code " << row.Fields[0];
            // The chain must be restarted before decrypting, or the state left by encryption would
            // garble the first blocks.
            c.ResetChain();
            c.DecryptBytes(buf.data(), buf.data(), int32_t(buf.size()));
            EXPECT_EQ(buf, Hex(row.Fields[2]));
        }
    }
}

// Every key length, lengths around the eight-block batches of decryption, in place and apart.
TEST(RijndaelPaths, HardwareAndTablesAgree) {
    if (!TCipher_Rijndael::HardwareAvailable()) GTEST_SKIP() << "no AES instructions on this processor";
    std::mt19937 rng(5);
    // Key length 5 is shorter than any standard key size, so key padding is compared as well.
    for (size_t keySize : {5, 16, 24, 32})
        for (size_t n : {0, 15, 16, 17, 127, 128, 129, 143, 1000, 4099}) {
            SCOPED_TRACE(testing::Message() << keySize << "/" << n);
            std::vector<uint8_t> key(keySize), plain(n);
            for (auto& b : key) b = uint8_t(rng());
            for (auto& b : plain) b = uint8_t(rng());
            auto table = Keyed(false, key), hardware = Keyed(true, key);
            std::vector<uint8_t> a(n), b = plain;
            // The table path writes to a separate buffer and the instruction path works in place,
            // so both aliasing cases are compared.
            table->EncryptBytes(plain.data(), a.data(), int32_t(n));
            hardware->EncryptBytes(b.data(), b.data(), int32_t(n));
            ASSERT_EQ(a, b);
            table->ResetChain();
            hardware->ResetChain();
            std::vector<uint8_t> c(n);
            table->DecryptBytes(a.data(), c.data(), int32_t(n));
            hardware->DecryptBytes(b.data(), b.data(), int32_t(n));
            EXPECT_EQ(c, plain);
            EXPECT_EQ(b, plain);
            // The chaining state left after decryption must match as well, not just the output
            // bytes.
            EXPECT_TRUE(std::equal(table->Feedback().begin(), table->Feedback().end(), hardware->Feedback().begin()));
        }
}
