// The JSON documents of list, info and test (--json): one object each, printed on stdout.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/ArchiveSummary.h"

namespace sorvel::cli {

// The documents are described in the README (Command line, JSON); a change here changes it there.

// {"name", "type", "mode", "size", "packed", "rate", "encrypted", "modified", "crc", "attributes",
// "method", "comment"}: the engine's item values; "modified" in local time as stored.
nlohmann::json ItemJson(const TListedItem& Listed);
// {"archive", "flavour", "comment", "recovered", "encryption", "protection", "items": [...]}, printed as
// PrintJson prints a document, one item at a time: Item(i) gives the i-th of Count items, so that the whole
// list is never held in memory. Files and EncryptedFiles: how many of the items are not directories, and
// encrypted; Protection: ArchiveProtection.
void PrintListJson(const std::string& Archive, const std::string& Flavour, const std::string& Comment, bool Recovered,
                   int64_t Files, int64_t EncryptedFiles, const std::string& Protection, size_t Count,
                   const std::function<TListedItem(size_t)>& Item);
// {"archive", "flavour", "comment", "tag": {...} or null, "password_check", "items", "directories",
// "encryption", "encrypted_items", "algorithms", "protection", "size", "packed", "volumes", "spanning", "stub_size", "volume_number",
// "split_archive", "volume_files", "recovered"}.
nlohmann::json InfoJson(const TArchiveFacts& Summary);
// {"archive", "recovered", "items": [{"name", "type", "result": "ok" or the error text}], "tested",
// "failed"}.
nlohmann::json TestJson(const std::string& Archive, const std::vector<TTestResult>& Results, bool Recovered);

// "none", "all" or "some": how many of Files (items that are not directories) are encrypted.
std::string EncryptionText(int64_t EncryptedFiles, int64_t Files);

// Two-space indented, followed by a line break; bytes that are not UTF-8 become U+FFFD.
void PrintJson(const nlohmann::json& Document);

}  // namespace sorvel::cli
