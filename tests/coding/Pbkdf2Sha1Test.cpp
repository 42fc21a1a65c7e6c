// PBKDF2-HMAC-SHA1: the RFC 6070 vectors, and the library's own function for passwords around the block
// size, several salts, iteration counts and output lengths.
#include <gtest/gtest.h>

#include <nettle/pbkdf2.h>

#include <string>
#include <vector>

#include "coding/Pbkdf2Sha1.h"

namespace sorvel {
namespace {

// Writes each byte as two lowercase hex digits, high nibble first, so 0x0c becomes "0c" and an
// empty vector gives an empty string; the expected strings below are in this form.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

// Fills a buffer of exactly size bytes through the library's own function, with the salt's chars
// passed as raw bytes and the password as the string itself.
std::vector<uint8_t> Derive(const std::string& password, const std::string& salt, unsigned iterations, size_t size) {
    std::vector<uint8_t> out(size);
    Pbkdf2HmacSha1(password, reinterpret_cast<const uint8_t*>(salt.data()), salt.size(), iterations, out.data(), size);
    return out;
}

// The last vector asks for 25 bytes, more than one 20-byte SHA-1 output, so a second block must be
// derived and cut to 5 bytes.
TEST(Pbkdf2Sha1, Rfc6070Vectors) {
    EXPECT_EQ(Hex(Derive("password", "salt", 1, 20)), "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6");
    EXPECT_EQ(Hex(Derive("password", "salt", 2, 20)), "ea600e44311f192490414fa62d3027f05da0c066");
    EXPECT_EQ(Hex(Derive("password", "salt", 4096, 20)), "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
    EXPECT_EQ(Hex(Derive("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25)),
              "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
}

// Nettle is the reference. Password lengths 63, 64 and 65 sit around the 64-byte HMAC block, past
// which a key is hashed first. Sizes 34 and 66 end part way through a 20-byte block, and the 0x80
// salt bytes have the top bit set.
TEST(Pbkdf2Sha1, AgreesWithTheLibrary) {
    for (size_t length : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(200)}) {
        const std::string password(length, 'p');
        for (const std::string& salt : {std::string(8, 's'), std::string(16, '\x80')}) {
            for (unsigned iterations : {1u, 2u, 1000u}) {
                for (size_t size : {size_t(34), size_t(66)}) {
                    std::vector<uint8_t> expected(size);
                    pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations,
                                     salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), size, expected.data());
                    // The streamed values name the failing case among the 72 combinations.
                    EXPECT_EQ(Derive(password, salt, iterations, size), expected)
                        << length << " " << salt.size() << " " << iterations << " " << size;
                }
            }
        }
    }
}

}  // namespace
}  // namespace sorvel
