// The JSON documents of list, info and test (--json): one object each, printed on stdout.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/ArchiveSummary.h"

namespace sorvel::cli {

// {"name", "path", "size", "packed", "rate", "encrypted", "modified", "crc", "attributes", "method",
// "comment"}: the engine's item values; "modified" in local time as stored.
nlohmann::json ItemJson(const TListedItem& Listed);
// {"archive", "flavour", "comment", "items": [...]}.
nlohmann::json ListJson(const std::string& Archive, const std::string& Flavour, const std::string& Comment,
                        const std::vector<TListedItem>& Items);
// {"archive", "flavour", "comment", "tag": {...} or null, "password_check", "items", "directories",
// "size", "packed", "volumes", "spanning", "stub_size"}.
nlohmann::json InfoJson(const TArchiveSummary& Summary);
// {"archive", "items": [{"name", "result": "ok" or the error text}], "tested", "failed"}.
nlohmann::json TestJson(const std::string& Archive, const std::vector<TTestResult>& Results);

// Two-space indented, followed by a line break; bytes that are not UTF-8 become U+FFFD.
void PrintJson(const nlohmann::json& Document);

}  // namespace sorvel::cli
