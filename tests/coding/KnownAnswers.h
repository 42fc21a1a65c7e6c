// Reading of the known-answer files in tests/data/coding and the class lookup by name that they need.
#pragma once
#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coding/cipher/3DES.h"
#include "coding/cipher/3TDES.h"
#include "coding/cipher/Blowfish.h"
#include "coding/cipher/DES.h"
#include "coding/cipher/Rijndael.h"
#include "coding/cipher/Square.h"
#include "coding/cipher/Twofish.h"
#include "coding/hash/MD4.h"
#include "coding/hash/RipeMD128.h"
#include "coding/hash/RipeMD256.h"

namespace sorvel::test {

// One data line from a vector file. Line is 1-based and counts skipped lines too, so it points at
// the real line in the file.
struct TVectorRow {
    std::string File;
    int Line = 0;
    std::vector<std::string> Fields;
};

// googletest calls this to print a parameter, so failures show file:line instead of raw bytes.
inline void PrintTo(const TVectorRow& Row, std::ostream* Out) { *Out << Row.File << ":" << Row.Line; }

// Whitespace-separated fields per line; blank lines and lines starting with '#' are skipped.
inline std::vector<TVectorRow> ReadVectors(const std::string& Name) {
    std::vector<TVectorRow> rows;
    // If the file cannot be opened, getline fails at once and the list is empty.
    std::ifstream in(std::string(SORVEL_TEST_DATA_DIR) + "/coding/" + Name);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        TVectorRow row{Name, number, {}};
        for (std::string f; fields >> f;) row.Fields.push_back(f);
        // Only the first character of the first field is checked, so a '#' after leading spaces
        // still marks a comment.
        if (!row.Fields.empty() && row.Fields[0][0] != '#') rows.push_back(std::move(row));
    }
    return rows;
}

// "-" stands for no bytes.
inline std::vector<uint8_t> Hex(const std::string& Text) {
    std::vector<uint8_t> out;
    if (Text == "-") return out;
    if (Text.size() % 2) throw std::invalid_argument("odd hex length: " + Text);
    // Each pair of digits is parsed as base 16. For example, "0aFF" gives {0x0A, 0xFF}.
    for (size_t i = 0; i < Text.size(); i += 2) out.push_back(uint8_t(std::stoul(Text.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

// Builds a fresh instance of each class named in CipherClassNames. Any other name throws.
inline std::unique_ptr<TCipher> CreateCipher(const std::string& ClassName) {
    if (ClassName == "TCipher_Rijndael") return std::make_unique<TCipher_Rijndael>();
    if (ClassName == "TCipher_Blowfish") return std::make_unique<TCipher_Blowfish>();
    if (ClassName == "TCipher_1DES") return std::make_unique<TCipher_1DES>();
    if (ClassName == "TCipher_3DES") return std::make_unique<TCipher_3DES>();
    if (ClassName == "TCipher_3TDES") return std::make_unique<TCipher_3TDES>();
    if (ClassName == "TCipher_Twofish") return std::make_unique<TCipher_Twofish>();
    if (ClassName == "TCipher_Square") return std::make_unique<TCipher_Square>();
    throw std::invalid_argument("unknown cipher class " + ClassName);
}

// The same seven names that CreateCipher accepts, kept in one shared list.
inline const std::vector<std::string>& CipherClassNames() {
    static const std::vector<std::string> names = {"TCipher_Rijndael", "TCipher_Blowfish", "TCipher_1DES",
                                                   "TCipher_3DES",     "TCipher_3TDES",    "TCipher_Twofish",
                                                   "TCipher_Square"};
    return names;
}

// Only these three hash classes can be built. Any other name throws.
inline std::unique_ptr<THash> CreateHash(const std::string& ClassName) {
    if (ClassName == "THash_MD4") return THash_MD4::Create();
    if (ClassName == "THash_RipeMD128") return THash_RipeMD128::Create();
    if (ClassName == "THash_RipeMD256") return THash_RipeMD256::Create();
    throw std::invalid_argument("unknown hash class " + ClassName);
}

// Test names: first field and line number, e.g. TCipher_Rijndael_L3.
inline std::string RowName(const testing::TestParamInfo<TVectorRow>& Info) {
    std::string name = Info.param.Fields[0] + "_L" + std::to_string(Info.param.Line);
    for (char& c : name)
        if (!std::isalnum(uint8_t(c))) c = '_';
    return name;
}

// The 32-byte test pattern of the known answers.
inline std::vector<uint8_t> TestPattern() {
    // 64 hex digits, giving 32 bytes.
    return Hex("3044ED6E45A496F5F635A2EB3D1A5DD6CB1D09822DBDF560C2B858A191F981B1");
}

}  // namespace sorvel::test
