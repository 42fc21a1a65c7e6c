// The protected mode's known answers, kept beside its description in docs/ and made there independently.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "coding/protect/ArchiveKeys.h"

namespace sorvel::test {

// Reads the vectors file, found two directories above SORVEL_TEST_DATA_DIR, into a name-to-value
// map, and throws std::runtime_error when it cannot be opened. Empty lines, lines starting with
// '#' and lines without " = " are skipped; a later line with the same name overwrites an earlier
// one.
inline std::map<std::string, std::string> ProtectedVectors() {
    std::ifstream in(std::string(SORVEL_TEST_DATA_DIR) + "/../../docs/protected-archive-vectors.txt");
    if (!in) throw std::runtime_error("docs/protected-archive-vectors.txt is missing");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find(" = ");
        // Splits at the first " = " only, so a value may itself contain that sequence.
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return values;
}

inline std::vector<uint8_t> Unhex(const std::string& hex) {
    std::vector<uint8_t> out;
    // Takes two hex digits at a time; an odd last digit is dropped, so "abc" gives the single byte
    // 0xab, and a pair starting with a non-hex character makes std::stoul throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The vectors' key record (its directory code left zero), password and item identifier.
inline TKeyRecord VectorRecord(const std::map<std::string, std::string>& v) {
    TKeyRecord r;
    // Both cost values are stored in decimal, not hex.
    r.Params = {uint32_t(std::stoul(v.at("passes"))), uint32_t(std::stoul(v.at("memory_kib")))};
    const auto salt = Unhex(v.at("salt")), nonce = Unhex(v.at("wrap_nonce")), wrapped = Unhex(v.at("wrapped_key"));
    // Copies exactly the size of each record field, so each hex value must supply at least that
    // many bytes.
    std::memcpy(r.Salt.data(), salt.data(), r.Salt.size());
    std::memcpy(r.WrapNonce.data(), nonce.data(), r.WrapNonce.size());
    std::memcpy(r.WrappedKey.data(), wrapped.data(), r.WrappedKey.size());
    return r;
}

inline std::string VectorPassword(const std::map<std::string, std::string>& v) {
    const auto p = Unhex(v.at("password"));
    // The password is kept as hex in the file and returned as its raw bytes inside a std::string.
    return std::string(p.begin(), p.end());
}

inline TItemId VectorItemId(const std::map<std::string, std::string>& v) {
    TItemId id;
    const auto b = Unhex(v.at("item_id"));
    // Copies the item identifier's fixed size from the unhexed bytes; the value must be at least
    // that long.
    std::memcpy(id.data(), b.data(), id.size());
    return id;
}

}  // namespace sorvel::test
