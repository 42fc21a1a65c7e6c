/*
 * Builds the JSON documents of list, info and test with nlohmann::json and prints each through one
 * escaping dump, so every document shares the same two-space layout and terminal-safe text.
 * ItemJson, InfoJson and TestJson only map values into objects, turning absent or meaningless
 * values into null. PrintJson prints a whole document, and PrintListJson prints the list head once
 * and splices the items in one at a time, so its output matches a single dump without the array
 * being built.
 */
#include "cli/JsonOutput.h"

#include <cstdio>
#include <iostream>

#include "cli/ItemText.h"
#include "engine/VisibleName.h"

namespace sorvel::cli {

using nlohmann::json;

namespace {

// The document as text, with every character that could change how a terminal or an editor shows it escaped:
// the dump escapes C0 controls only, so DEL, the C1 controls (U+0080..U+009F) and the bidirectional controls
// are escaped here. They can stand only inside strings, where "\\uXXXX" means the same character.
std::string DumpJson(const json& Document) {
    // Indent of two, ensure_ascii off so that non-ASCII text stays as UTF-8, and invalid UTF-8
    // replaced by U+FFFD instead of throwing.
    const std::string text = Document.dump(2, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned code) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", code);
        out += buf;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes past the end read as 0, so a lead byte at the very end never passes a two-byte
        // test.
        const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
        if (b(0) == 0x7F) {
            escape(0x7F);
        } else if (b(0) == 0xC2 && b(1) >= 0x80 && b(1) <= 0x9F) {
            escape(b(1));
            i += 1;
        } else if (const size_t bidi = BidiControlLength(text, i)) {
            escape(bidi == 2 ? (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu)
                             : (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu));
            i += bidi - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string EncryptionText(int64_t EncryptedFiles, int64_t Files) {
    // Checked in this order: zero encrypted gives "none" even when Files is zero too, then all of
    // them gives "all", anything between gives "some".
    return EncryptedFiles == 0 ? "none" : EncryptedFiles == Files ? "all" : "some";
}

json ItemJson(const TListedItem& Listed) {
    const TDZVArchiveItem& item = Listed.Item;
    json mode = nullptr;
    // A mode of zero means none is known and gives null; otherwise only the permission bits are
    // printed as four octal digits, e.g. 0100755 gives "0755".
    if (Listed.PosixMode != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%04o", Listed.PosixMode & 07777u);
        mode = text;
    }
    // A rate of nothing is no rate.
    json rate = nullptr;
    // A rate is given only for items that have bytes and are not directories, so empty files and
    // folders get null instead of a meaningless 0.
    if (item.UncompressedSize != 0 && !Listed.Directory) rate = item.CompressionRate;
    // Foreign items get null for crc and method, matching the blank columns of the table.
    return json{{"name", ListedName(Listed)},
                {"type", ListedType(Listed)},
                {"mode", mode},
                {"size", item.UncompressedSize},
                {"packed", item.CompressedSize},
                {"rate", rate},
                {"encrypted", item.Encrypted && !Listed.Directory},
                {"modified", DosDateTimeText(item.LastModFileDate, item.LastModFileTime)},
                {"crc", Listed.Foreign ? json(nullptr) : json(CrcText(item.CRC))},
                {"attributes", item.ExternalFileAttributes},
                {"method", Listed.Foreign ? json(nullptr) : json(MethodName(Listed.Method))},
                {"comment", item.Comment}};
}

void PrintListJson(const std::string& Archive, const std::string& Flavour, const std::string& Comment, bool Recovered,
                   int64_t Files, int64_t EncryptedFiles, const std::string& Protection, size_t Count,
                   const std::function<TListedItem(size_t)>& Item) {
    const json head{{"archive", Archive},
                    {"flavour", Flavour},
                    {"comment", Comment},
                    {"recovered", Recovered},
                    {"encryption", EncryptionText(EncryptedFiles, Files)},
                    {"protection", Protection},
                    {"items", json::array()}};
    // The head is dumped with an empty items array to get its exact text and indentation, into
    // which the items are spliced.
    const std::string text = DumpJson(head);
    // The keys are printed in order, each on its own line two spaces in: the items go where the empty
    // array stands, each element as dump(2) would print it four spaces in.
    const std::string emptyItems = "\n  \"items\": []";
    // The dump escapes line feeds inside string values, so this pattern, which holds a real line
    // break, can only be the items key itself.
    const size_t at = text.find(emptyItems);
    // With no items, or if the key were somehow not found, the head is printed as it is, empty
    // array included.
    if (Count == 0 || at == std::string::npos) {
        std::cout << text << "\n" << std::flush;
        return;
    }
    std::cout << text.substr(0, at) << "\n  \"items\": [";
    for (size_t i = 0; i < Count; ++i) {
        std::string element = DumpJson(ItemJson(Item(i)));
        std::cout << (i == 0 ? "\n    " : ",\n    ");
        size_t from = 0;
        // Every line of an element after its first gets four more spaces, so its inner lines,
        // indented two spaces on their own, land where a whole-document dump would put them.
        for (size_t line = element.find('\n'); line != std::string::npos; line = element.find('\n', from)) {
            std::cout.write(element.data() + from, std::streamsize(line - from)) << "\n    ";
            from = line + 1;
        }
        std::cout.write(element.data() + from, std::streamsize(element.size() - from));
    }
    // Whatever followed the empty array in the head, including a comma and any later keys, is
    // printed after the closing bracket.
    std::cout << "\n  ]" << text.substr(at + emptyItems.size()) << "\n" << std::flush;
}

// Missing values become null rather than empty or zero: no tag, volume number 0 and an empty set
// name.
json InfoJson(const TArchiveFacts& s) {
    json tag = nullptr;
    if (s.Tagged)
        tag = json{{"product", s.Tag.Product},
                   {"version", s.Tag.Version},
                   {"compression", s.Tag.CompressionName},
                   {"encryption", s.Tag.EncryptionName}};
    return json{{"archive", s.Archive},
                {"flavour", s.Flavour},
                {"comment", s.Comment},
                {"tag", tag},
                {"password_check", s.HasCheckEntry},
                {"password_check_encrypted", s.CheckEntryEncrypted},
                {"items", s.Items},
                {"directories", s.Directories},
                {"encryption", EncryptionText(s.EncryptedItems, s.Files)},
                {"encrypted_items", s.EncryptedItems},
                {"algorithms", json{{"compression", s.Algorithms.Compression}, {"encryption", s.Algorithms.Encryption}}},
                {"protection", s.Protection},
                {"size", s.Size},
                {"packed", s.Packed},
                {"volumes", s.Volumes},
                {"spanning", s.Spanning},
                {"stub_size", s.StubSize},
                {"volume_number", s.VolumeNumber == 0 ? json(nullptr) : json(s.VolumeNumber)},
                {"split_archive", s.SetName.empty() ? json(nullptr) : json(s.SetName)},
                {"volume_files", s.VolumeFiles},
                {"recovered", s.Recovered}};
}

json TestJson(const std::string& Archive, const std::vector<TTestResult>& Results, bool Recovered) {
    json items = json::array();
    int64_t failed = 0;
    for (const TTestResult& r : Results) {
        json item{{"name", r.Name}, {"type", r.Type}, {"result", r.Result}};
        // The engine's number of the failure, for scripts that tell failures apart.
        if (r.NativeError) item["error"] = *r.NativeError;
        items.push_back(std::move(item));
        // Every result other than exactly "ok" counts as failed.
        if (r.Result != "ok") ++failed;
    }
    return json{{"archive", Archive},
                {"recovered", Recovered},
                {"items", std::move(items)},
                {"tested", int64_t(Results.size())},
                {"failed", failed}};
}

void PrintJson(const json& Document) {
    std::cout << DumpJson(Document) << "\n" << std::flush;
}

}  // namespace sorvel::cli
